#include "Options.h"

#include "Cases.h"

#include <map>

#ifndef TARNIK_KIT_RECORDED
#error \
    "TARNIK_KIT_RECORDED must name the folder of the recorded results (kit/CMakeLists.txt sets it)"
#endif

const char* const Usage =
    "usage: check_exercise [--probe PROGRAM] [--name NAME] [--recorded DIR] [--seed N]\n"
    "                      [--json FILE] [--junit FILE] [--results-file FILE] [--pictures DIR]\n"
    "                      [--quiet] [--sandbox [--sandbox-user UID]] [--budget SECONDS]\n"
    "       check_exercise --not-built [--name NAME] [--seed N] [--json FILE] [--junit FILE]\n"
    "                      [--results-file FILE]\n"
    "       check_exercise --stopped WHY [--name NAME] [--seed N] [--json FILE] [--junit FILE]\n"
    "                      [--results-file FILE]\n"
    "       check_exercise --record DIR --probe FULL_PROBE --starter STARTER_PROBE [--seed N]\n"
    "       check_exercise --verify [--recorded DIR] [--seed N]\n"
    "       check_exercise --version | --help\n";

namespace {

// The options that only set a flag, and those that take a text, each with what it sets.
const std::map<std::string, bool Options::*> Flags = {
    {"--not-built", &Options::notBuilt},
    {"--verify", &Options::verify},
    {"--quiet", &Options::quiet},
    {"--sandbox", &Options::sandbox},
};
const std::map<std::string, std::string Options::*> Texts = {
    {"--probe", &Options::probe},
    {"--name", &Options::name},
    {"--recorded", &Options::recorded},
    {"--json", &Options::json},
    {"--junit", &Options::junit},
    {"--pictures", &Options::pictures},
    {"--results-file", &Options::resultsFile},
    {"--stopped", &Options::stopped},
    {"--record", &Options::recordDir},
    {"--starter", &Options::starter},
};

// A uid for --sandbox-user: a whole number from 1 (not root) to 4294967294 (not -1, which
// the kernel takes for "unchanged").
std::optional<uid_t> readUser(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long uid = std::stoull(text);
    if (uid < 1 || uid > 4294967294ULL)
        return std::nullopt;
    return uid_t(uid);
}

// Reads the number `value` of the option `a` (--seed, --budget or --sandbox-user); false
// when `a` is none of them, or `value` not a number it takes.
bool readNumber(const std::string& a, const std::string& value, Options& o) {
    if (a == "--seed") {
        o.seed = readSeed(value);
        return o.seed.has_value();
    }
    if (a == "--budget") {
        const std::optional<uint32_t> seconds = readSeed(value);
        if (!seconds || *seconds == 0 || *seconds > 86400)
            return false;
        o.budget = int(*seconds);
        return true;
    }
    if (a == "--sandbox-user") {
        o.sandboxUser = readUser(value);
        return o.sandboxUser.has_value();
    }
    return false;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& o) {
    o.recorded = TARNIK_KIT_RECORDED;  // where the build put them, unless --recorded
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (Flags.count(a)) {
            o.*Flags.at(a) = true;
            continue;
        }
        if (i + 1 == argc)  // every other option takes a value
            return false;
        const std::string value = argv[++i];
        if (Texts.count(a))
            o.*Texts.at(a) = value;
        else if (!readNumber(a, value, o))
            return false;
    }
    return o.recordDir.empty() == o.starter.empty() && (o.sandbox || !o.sandboxUser);
}

std::string shownName(const Options& o) {
    if (!o.name.empty())
        return o.name;
    const std::string program = o.probe.substr(o.probe.find_last_of('/') + 1);
    const std::string suffix = "_probe";
    if (program.size() > suffix.size() &&
        program.compare(program.size() - suffix.size(), suffix.size(), suffix) == 0)
        return program.substr(0, program.size() - suffix.size());
    return program;
}
