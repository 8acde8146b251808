// The JUnit result (--junit): a test suite per camera function, with its status and points
// as properties, and a test case per case: passed, failed, or skipped when undecided.
#include "ResultFiles.h"

#include <sstream>

namespace {

// Makes text fit for an attribute in double quotes, which is why a single quote can stay as it is.
// Each input character is replaced once, so an added & is not escaped again: "a<b" becomes
// "a&lt;b".
std::string xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void writeCase(std::ostream& out, const CaseResult& c) {
    out << "    <testcase classname=\"" << functionName(c.cameraCase->function) << "\" name=\""
        << xml(c.cameraCase->name) << "\" time=\"" << secondsText(c.seconds) << "\"";
    // In JUnit a test case without a child element has passed, so the tag is closed at once.
    if (c.pass) {
        out << "/>\n";
        return;
    }
    // Only cases that did not pass get here, and the child element's name tells the two kinds
    // apart.
    out << ">\n      <" << (c.undecided ? "skipped" : "failure") << " message=\""
        << xml("expected " + c.expected + "; seen " + c.seen) << "\"/>\n    </testcase>\n";
}

void writeSuite(std::ostream& out, const CheckOutcome& outcome, const FunctionResult& f) {
    // The counts stand in the suite's opening tag, so the cases are gone through once to count and
    // again to write them.
    int count = 0, failures = 0;
    for (const CaseResult& c : outcome.cases)
        if (c.cameraCase->function == f.function) {
            ++count;
            // The condition is the whole `c.pass || c.undecided`, so a case adds 1 only when it
            // neither passed nor is undecided.
            failures += c.pass || c.undecided ? 0 : 1;
        }
    out << "  <testsuite name=\"" << functionName(f.function) << "\" tests=\"" << count
        << "\" failures=\"" << failures << "\" skipped=\"" << undecidedCount(outcome, f.function)
        << "\">\n    <properties>\n      <property name=\"status\" value=\""
        << statusWords(f.status) << "\"/>\n      <property name=\"points\" value=\"" << f.points
        << "\"/>\n      <property name=\"max_points\" value=\"" << f.maxPoints
        << "\"/>\n    </properties>\n";
    for (const CaseResult& c : outcome.cases)
        if (c.cameraCase->function == f.function)
            writeCase(out, c);
    out << "  </testsuite>\n";
}

}  // namespace

std::string junitResult(const CheckOutcome& outcome) {
    size_t undecided = 0;
    for (const CaseResult& c : outcome.cases)
        undecided += c.undecided ? 1 : 0;
    const Totals t = totalsOf(outcome);
    std::ostringstream out;
    // Failures are what is left: 10 cases with 7 passed and 1 undecided give 2. This holds only
    // while no case is both passed and undecided, as such a case would be subtracted twice.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\""
        << xml("camera exercise: " + outcome.name) << "\" tests=\"" << outcome.cases.size()
        << "\" failures=\"" << outcome.cases.size() - size_t(t.passed) - undecided
        << "\" skipped=\"" << undecided << "\" time=\"" << secondsText(outcome.seconds) << "\">\n";
    for (const FunctionResult& f : outcome.functions)
        writeSuite(out, outcome, f);
    out << "</testsuites>\n";
    return out.str();
}
