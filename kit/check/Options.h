// Options: check_exercise's command line (its usage is at the top of CheckExercise.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

struct Options {
    std::string probe = "tarnik_start_probe";
    std::string name;
    std::string recorded;  // the recorded results; the kit's own unless --recorded
    std::string json, junit, resultsFile, pictures;
    std::string recordDir, starter;
    std::optional<uint32_t> seed;  // the fixed cases without one
    std::string stopped;           // --stopped: why the submission's check ended before a result
    bool notBuilt = false, verify = false, quiet = false, sandbox = false;
    int budget = 0;                    // seconds for the whole check; none when 0
    std::optional<uid_t> sandboxUser;  // --sandbox-user: the uid every run's program runs as
};

// The usage text that --help prints, and a wrong command line.
extern const char* const Usage;

// Reads the command line into `o`; false when it is not one check_exercise takes.
bool parseOptions(int argc, char** argv, Options& o);

// The program's name in reports: --name, else the one a student knows, that of the probe
// build without its "_probe".
std::string shownName(const Options& o);
