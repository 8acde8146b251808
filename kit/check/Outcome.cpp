/*
 * Derives the totals, result words and time texts that the reports share, so that they agree;
 * nothing is stored between calls.
 */
#include "Outcome.h"

#include <cstdio>

Totals totalsOf(const CheckOutcome& outcome) {
    Totals t;
    for (const FunctionResult& f : outcome.functions) {
        t.points += f.points;
        t.maxPoints += f.maxPoints;
    }
    for (const CaseResult& c : outcome.cases)
        t.passed += c.pass ? 1 : 0;
    return t;
}

const char* resultWord(const CaseResult& c) {
    // A pass is tested first and wins over the undecided flag.
    return c.pass ? "pass" : c.undecided ? "undecided" : "fail";
}

int undecidedCount(const CheckOutcome& outcome, CameraFunction f) {
    int count = 0;
    for (const CaseResult& c : outcome.cases)
        count += c.cameraCase->function == f && c.undecided ? 1 : 0;
    return count;
}

std::string secondsText(double s) {
    char text[32];
    // Rounds to one decimal: 12.34 gives "12.3", 0.04 gives "0.0".
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}
