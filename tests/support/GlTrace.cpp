/*
 * Turns the text of an OpenGL call dump into call records and reads typed values out of them. The
 * constructor runs the dump and hands its output to fromDump(), which passes each line to
 * parseLine() and files every accepted call twice: in the list of the whole trace and in the
 * current frame. Arguments stay raw text until a reader asks for numbers, so a value that is not
 * numeric throws only then. The same splitter cuts argument lists and array values.
 */
#include "GlTrace.h"

#include "Process.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

// Splits s at the commas that are not inside a string literal or brackets, and trims
// the spaces around each piece.
std::vector<std::string> splitTopLevel(const std::string& s) {
    std::vector<std::string> pieces;
    std::string current;
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (inString) {
            current += c;
            // Takes the escaped character along with its backslash, so \" does not end the
            // literal.
            if (c == '\\' && i + 1 < s.size())
                current += s[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '(' || c == '{' || c == '[')
            ++depth;
        else if (c == ')' || c == '}' || c == ']')
            --depth;
        else if (c == ',' && depth == 0) {
            pieces.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // No comma follows the last piece. For the same reason empty input yields one empty piece, not
    // none, so both callers test for blank text first.
    pieces.push_back(current);
    for (std::string& p : pieces) {
        const size_t first = p.find_first_not_of(' ');
        const size_t last = p.find_last_not_of(' ');
        p = first == std::string::npos ? "" : p.substr(first, last - first + 1);
    }
    return pieces;
}

// Reads a whole number-like value: "2", "-0.05", "1e-08", "&228". False otherwise.
bool toNumber(std::string text, double& value) {
    if (!text.empty() && text[0] == '&')
        text.erase(0, 1);
    // On empty text strtod stops where it began, which the end check below would accept as a
    // number.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // Text left over means failure: "2x" stops at the x. value has been overwritten by then, so
    // use it only after true.
    return end == text.c_str() + text.size();
}

}  // namespace

// ---- GlCall ---------------------------------------------------------------------------

bool GlCall::has(const std::string& arg) const {
    for (const auto& a : args)
        if (a.first == arg)
            return true;
    return false;
}

// The reference points into args and lasts only as long as the call is unchanged. Arguments dumped
// without names all share the name "", and the first match wins.
const std::string& GlCall::text(const std::string& arg) const {
    for (const auto& a : args)
        if (a.first == arg)
            return a.second;
    throw std::out_of_range("GlCall: no argument \"" + arg + "\" in: " + line);
}

double GlCall::number(const std::string& arg) const {
    double value;
    if (!toNumber(text(arg), value))
        throw std::invalid_argument("GlCall: argument \"" + arg + "\" is not a number in: " + line);
    return value;
}

std::vector<double> GlCall::numbers(const std::string& arg) const {
    std::string inner = text(arg);
    if (!inner.empty() && inner[0] == '&')
        inner.erase(0, 1);
    // The size test comes first because front() and back() need a non-empty string.
    if (inner.size() < 2 || inner.front() != '{' || inner.back() != '}')
        throw std::invalid_argument("GlCall: argument \"" + arg + "\" is not an array in: " + line);
    inner = inner.substr(1, inner.size() - 2);
    std::vector<double> values;
    // "{}" is a valid array without elements; splitting it would give one empty piece and throw.
    if (inner.find_first_not_of(' ') == std::string::npos)
        return values;
    for (const std::string& piece : splitTopLevel(inner)) {
        double value;
        if (!toNumber(piece, value))
            throw std::invalid_argument("GlCall: \"" + piece + "\" in \"" + arg +
                                        "\" is not a number in: " + line);
        values.push_back(value);
    }
    return values;
}

// ---- GlFrame --------------------------------------------------------------------------

std::vector<const GlCall*> GlFrame::find(const std::string& name) const {
    // The pointers refer to elements of calls, so they must not outlive the frame or a change to
    // that vector.
    std::vector<const GlCall*> found;
    for (const GlCall& c : calls)
        if (c.name == name && !c.fake)
            found.push_back(&c);
    return found;
}

int GlFrame::count(const std::string& name) const { return static_cast<int>(find(name).size()); }

// ---- GlTrace --------------------------------------------------------------------------

bool GlTrace::parseLine(const std::string& line, GlCall& call) {
    // "<number> <name>(<args>)[ = <result>][ // <comment>]"
    size_t pos = 0;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
        ++pos;
    // The number must start the line and be followed by a space, which rejects blank lines and
    // lines starting with "//".
    if (pos == 0 || pos >= line.size() || line[pos] != ' ')
        return false;
    // Clears what an earlier parse left. A later failure leaves the call partly filled, so its
    // contents count only when true is returned.
    call = GlCall();
    call.line = line;
    call.callNumber = std::stoul(line.substr(0, pos));
    const size_t open = line.find('(', pos);
    if (open == std::string::npos)
        return false;
    call.name = line.substr(pos + 1, open - pos - 1);

    // Find the parenthesis that closes the argument list, skipping string literals.
    size_t close = std::string::npos;
    int depth = 0;
    bool inString = false;
    // Starts on the opening parenthesis, which raises depth to 1; the bracket that brings it back
    // to 0 closes the list. In "f(a, {1, 2})" the brace goes 2 then 1, and the last parenthesis
    // reaches 0.
    for (size_t i = open; i < line.size() && close == std::string::npos; ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0)
                close = i;
        }
    }
    if (close == std::string::npos)
        return false;

    const std::string argText = line.substr(open + 1, close - open - 1);
    if (argText.find_first_not_of(' ') != std::string::npos) {
        for (const std::string& piece : splitTopLevel(argText)) {
            // Cuts at the first " = ", so a value containing another one stays whole: name = "a =
            // b" gives name and "a = b".
            const size_t eq = piece.find(" = ");
            if (eq == std::string::npos)
                call.args.emplace_back("", piece);  // dumped without argument names
            else
                call.args.emplace_back(piece.substr(0, eq), piece.substr(eq + 3));
        }
    }

    std::string rest = line.substr(close + 1);
    // Searched only behind the closing parenthesis, so slashes inside a string argument are not
    // taken for a comment. It is erased before the result is read, to keep it out of the result: "
    // = 2 // fake" gives fake and "2".
    const size_t comment = rest.rfind(" // ");
    if (comment != std::string::npos) {
        call.fake = rest.compare(comment + 4, std::string::npos, "fake") == 0;
        rest.erase(comment);
    }
    if (rest.rfind(" = ", 0) == 0)
        call.result = rest.substr(3);
    return true;
}

GlTrace GlTrace::fromDump(const std::string& dumpText) {
    GlTrace trace;
    std::istringstream in(dumpText);
    std::string line;
    GlFrame frame;
    while (std::getline(in, line)) {
        GlCall call;
        if (!parseLine(line, call))
            continue;
        trace.calls_.push_back(call);
        frame.calls.push_back(call);
        // Tested after the call was added, so the swap is the last call of its own frame. Calls
        // after the final swap stay in the unfinished frame, which is dropped; they remain in
        // calls_.
        if (call.name == "glXSwapBuffers") {
            trace.frames_.push_back(std::move(frame));
            frame = GlFrame();
        }
    }
    return trace;
}

GlTrace::GlTrace(const std::string& tracePath) {
    Process dump({"apitrace", "dump", "--color=never", "--multiline=false", tracePath});
    const int status = dump.wait(120);
    if (status != 0) {
        // A status other than 0 includes the -1 of a time-out, which leaves the child running.
        dump.kill();
        throw std::runtime_error("GlTrace: \"apitrace dump " + tracePath +
                                 "\" failed with status " + std::to_string(status) + ": " +
                                 dump.stderrText());
    }
    *this = fromDump(dump.stdoutText());
}

// Points into calls_, not into the copies the frames hold, so the same call has a different
// address here than in GlFrame::find().
std::vector<const GlCall*> GlTrace::find(const std::string& name) const {
    std::vector<const GlCall*> found;
    for (const GlCall& c : calls_)
        if (c.name == name && !c.fake)
            found.push_back(&c);
    return found;
}

long GlTrace::uniformLocation(const std::string& uniformName) const {
    long location = -1;
    // The dump keeps the quotes around string arguments, so the name is compared with quotes
    // added. There is no early exit: a later look-up replaces an earlier one.
    for (const GlCall* c : find("glGetUniformLocation"))
        if (c->text("name") == "\"" + uniformName + "\"")
            location = std::stol(c->result);
    return location;
}
