/*
 * Prints the summary of a check to standard output, with all figures taken from one CheckOutcome.
 * printReport sets the order: table, functions not judged, failing cases, undecided cases, totals.
 * judgedCase ties each case to the status of its function, so the cases of a function that was not
 * judged are left out of both lists and of the pass count. Points, and the closing line about
 * completion, come from totalsOf instead, which goes over the whole outcome.
 */
#include "ConsoleReport.h"

#include <iostream>
#include <sstream>

namespace {

// Counts the indent too. A single word longer than this is not split and runs past it.
const int LineWidth = 100;

// Word-wraps text to LineWidth, every line indented by `indent` spaces.
std::string wrap(const std::string& text, int indent) {
    // Reading word by word turns each run of spaces or line breaks in the text into one space.
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        // The 1 is the space before the word. With indent 4 and 90 characters in the line, a word
        // of 5 makes exactly 100 and still fits, while one of 6 starts a new line. The test for an
        // empty line keeps an overlong word from putting a blank line out first.
        if (!line.empty() && indent + int(line.size() + 1 + word.size()) > LineWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line is still pending after the loop; empty text leaves none and gives an empty
    // string.
    if (!line.empty())
        out += std::string(indent, ' ') + line + "\n";
    return out;
}

void printTable(const std::vector<FunctionResult>& functions) {
    // Each row of dashes is one shorter than its column, as 11 and a space for the 12 of
    // "function", so the columns stay apart.
    std::cout << "\n"
              << pad("function", 12) << pad("status", 13) << pad("points", 8) << "\n"
              << std::string(11, '-') << " " << std::string(12, '-') << " " << std::string(7, '-')
              << "\n";
    for (const FunctionResult& f : functions)
        std::cout << pad(functionName(f.function), 12) << pad(statusWords(f.status), 13)
                  << std::to_string(f.points) + "/" + std::to_string(f.maxPoints) << "\n";
}

// The functions of `status`, "calcUVN, tumble", or nothing.
std::string functionsWith(const std::vector<FunctionResult>& functions, FunctionStatus status) {
    std::string list;
    for (const FunctionResult& f : functions)
        if (f.status == status)
            list += (list.empty() ? "" : ", ") + functionName(f.function);
    return list;
}

// A function not started, or not checked at all, is one line, not a list of cases.
void printUnjudged(const std::vector<FunctionResult>& functions) {
    const std::string notStarted = functionsWith(functions, FunctionStatus::NotStarted);
    const std::string notChecked = functionsWith(functions, FunctionStatus::NotChecked);
    if (!notStarted.empty())
        std::cout << "\n" << wrap("Not started: " + notStarted + " (" + NotStartedWords + ").", 0);
    if (!notChecked.empty())
        std::cout << "\n"
                  << wrap("Not checked: " + notChecked +
                              " (the program stopped at start-up, before any of them ran).",
                          0);
}

// A case whose function is missing from the outcome's list counts as not judged.
bool judgedCase(const CheckOutcome& outcome, const CaseResult& c) {
    for (const FunctionResult& f : outcome.functions)
        if (f.function == c.cameraCase->function)
            return judged(f.status);
    return false;
}

// The cases of the functions judged that did not pass and are `undecided` or not, in words,
// under `header` when there are any.
void printCases(const CheckOutcome& outcome, bool undecided, const char* header) {
    for (const CaseResult& c : outcome.cases) {
        if (!judgedCase(outcome, c) || c.pass || c.undecided != undecided)
            continue;
        std::cout << header << "\n"
                  << functionName(c.cameraCase->function) << ": " << c.cameraCase->name << "\n"
                  << wrap("expected " + c.expected, 4) << wrap("seen " + c.seen, 4);
        // Only the first case listed prints the header; later ones print just the line break after
        // it, which leaves a blank line between cases.
        header = "";
    }
}

void printTotals(const CheckOutcome& outcome) {
    // The local `judged` hides the function of that name here, so the test has to go through
    // judgedCase.
    int judged = 0, passed = 0;
    for (const CaseResult& c : outcome.cases)
        if (judgedCase(outcome, c)) {
            ++judged;
            passed += c.pass ? 1 : 0;
        }
    const Totals t = totalsOf(outcome);
    std::cout << "\n";
    if (judged > 0)
        std::cout << passed << " of " << judged << " cases pass; ";
    std::cout << t.points << " of " << t.maxPoints << " points (" << secondsText(outcome.seconds)
              << " s).\n";
    // Compares with all cases, not with the judged ones counted above.
    if (t.passed == int(outcome.cases.size()))
        std::cout << "Every camera case passes: the exercise is complete.\n";
}

}  // namespace

std::string pad(const std::string& text, size_t width) {
    // Text of exactly `width` also takes the extra space. Testing the length first keeps the
    // unsigned subtraction from wrapping round when the text is longer.
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

void printReport(const CheckOutcome& outcome) {
    printTable(outcome.functions);
    printUnjudged(outcome.functions);
    printCases(outcome, false, "\nFailing cases:\n");
    printCases(outcome, true,
               "\nUndecided cases (another function's step went wrong first; no point):\n");
    printTotals(outcome);
}
