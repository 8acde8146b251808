// Outcome: what one check found, as the console report (ConsoleReport.h) and each result
// file (ResultFiles.h) tell it.
#pragma once

#include "Judge.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CheckOutcome {
    std::string name;  // the program, as reports name it
    bool built = true;
    std::string stopped;  // why the submission stopped the checker, or empty
    std::optional<uint32_t> seed;
    std::vector<CaseResult> cases;
    std::vector<FunctionResult> functions;  // each "does not build" when the program does not
    double seconds = 0;                     // the whole check's
};

struct Totals {
    int points = 0, maxPoints = 0, passed = 0;
};

Totals totalsOf(const CheckOutcome& outcome);

// Why a function is not started.
inline const std::string NotStartedWords =
    "no case passes that the starter's empty function does not pass too";

// A case's result in one word: "pass", "fail" or "undecided" (no point: another function's
// step in it went wrong first).
const char* resultWord(const CaseResult& c);

// The cases of `f` undecided: 0 or more.
int undecidedCount(const CheckOutcome& outcome, CameraFunction f);

// A time in seconds as every report writes it: "12.3".
std::string secondsText(double s);
