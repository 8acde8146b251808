// The results file of hosted autograders (--results-file): one test per camera function,
// its points, and in words its status and its failing cases.
#include "ResultFiles.h"

#include <sstream>

namespace {

// The test's output: the function's status in words, then each of its failing cases.
std::string output(const CheckOutcome& outcome, const FunctionResult& f) {
    if (!outcome.built)
        return "the program does not build";
    if (!outcome.stopped.empty())
        return "not checked: the submission stopped the checker: " + outcome.stopped;
    if (f.status == FunctionStatus::NotStarted)
        return "not started: " + NotStartedWords;
    if (f.status == FunctionStatus::NotChecked)
        return "not checked: the program stopped at start-up, before any of its cases ran";
    const int undecided = undecidedCount(outcome, f.function);
    std::string words = std::string(statusWords(f.status)) + ": " + std::to_string(f.points) +
                        " of " + std::to_string(f.maxPoints) + " cases pass" +
                        (undecided == 0 ? "" : ", " + std::to_string(undecided) + " undecided");
    for (const CaseResult& c : outcome.cases)
        if (c.cameraCase->function == f.function && !c.pass)
            words +=
                "\n\n" + c.cameraCase->name + "\n  expected " + c.expected + "\n  seen " + c.seen;
    return words;
}

}  // namespace

std::string autograderResults(const CheckOutcome& outcome) {
    std::ostringstream out;
    out << "{\"tests\": [\n";
    for (size_t i = 0; i < outcome.functions.size(); ++i) {
        const FunctionResult& f = outcome.functions[i];
        out << "  {\"name\": " << jsonString(functionName(f.function))
            << ", \"score\": " << f.points << ", \"max_score\": " << f.maxPoints
            << ",\n   \"output\": " << jsonString(output(outcome, f)) << "}"
            << (i + 1 < outcome.functions.size() ? "," : "") << "\n";
    }
    out << "]}\n";
    return out.str();
}
