// The JSON result (--json): the program, the kit's version and the seed, each function's
// status and points, each case's result in words, and the totals.
#include "ResultFiles.h"

#include <cstdio>
#include <sstream>

#ifndef TARNIK_VERSION
#error "TARNIK_VERSION must give the project's version (kit/CMakeLists.txt sets it)"
#endif

// The result includes its surrounding quotes, so callers add none. Bytes from 0x80 up, such as
// those of UTF-8 letters, pass through unchanged.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, because a signed char would make those bytes negative and send them into the
    // branch for control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

namespace {

void writeFunctions(std::ostream& out, const std::vector<FunctionResult>& functions) {
    // Goes by index because JSON allows no comma after the last element, and i + 1 tells whether
    // another follows. An empty list writes nothing.
    for (size_t i = 0; i < functions.size(); ++i) {
        const FunctionResult& f = functions[i];
        out << "    {\"name\": " << jsonString(functionName(f.function))
            << ", \"status\": " << jsonString(statusWords(f.status)) << ", \"points\": " << f.points
            << ", \"max_points\": " << f.maxPoints << "}" << (i + 1 < functions.size() ? "," : "")
            << "\n";
    }
}

void writeCases(std::ostream& out, const std::vector<CaseResult>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
        const CaseResult& c = cases[i];
        // Texts go through jsonString; seconds and the flag go in bare, so secondsText must give a
        // valid JSON number, with a point as its decimal sign.
        out << "    {\"function\": " << jsonString(functionName(c.cameraCase->function))
            << ", \"id\": " << jsonString(c.cameraCase->id)
            << ", \"name\": " << jsonString(c.cameraCase->name)
            << ", \"result\": " << jsonString(resultWord(c))
            << ",\n     \"expected\": " << jsonString(c.expected)
            << ",\n     \"seen\": " << jsonString(c.seen)
            << ", \"seconds\": " << secondsText(c.seconds)
            << ", \"starter_passes\": " << (c.starterPasses ? "true" : "false") << "}"
            << (i + 1 < cases.size() ? "," : "") << "\n";
    }
}

}  // namespace

std::string jsonResult(const CheckOutcome& outcome) {
    const Totals t = totalsOf(outcome);
    std::ostringstream out;
    // "seed" is there in every result, as null for a check without one, whereas "stopped" is left
    // out when there is nothing to tell.
    out << "{\n  \"program\": " << jsonString(outcome.name)
        << ",\n  \"kit_version\": " << jsonString(TARNIK_VERSION)
        << ",\n  \"seed\": " << (outcome.seed ? std::to_string(*outcome.seed) : "null")
        << ",\n  \"built\": " << (outcome.built ? "true" : "false");
    if (!outcome.stopped.empty())
        out << ",\n  \"stopped\": " << jsonString(outcome.stopped);
    // The brackets are written here and only the elements by the helpers, so empty lists still
    // give valid arrays.
    out << ",\n  \"functions\": [\n";
    writeFunctions(out, outcome.functions);
    out << "  ],\n  \"cases\": [\n";
    writeCases(out, outcome.cases);
    out << "  ],\n  \"totals\": {\"points\": " << t.points << ", \"max_points\": " << t.maxPoints
        << ", \"cases_passed\": " << t.passed << ", \"cases\": " << outcome.cases.size()
        << "},\n  \"seconds\": " << secondsText(outcome.seconds) << "\n}\n";
    return out.str();
}
