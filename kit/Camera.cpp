#include "Camera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

const char* const ProbeStartVariable = "TARNIK_PROBE_START";
const char* const ProbeReportVariable = "TARNIK_PROBE_REPORT";
const char* const ProbeReportPrefix = "tarnik-probe ";
const char* const ProbeNextVariable = "TARNIK_PROBE_NEXT";

namespace {

// Reads `count` numbers; strtod reads "nan" and "inf" too.
template <size_t N>
bool readNumbers(std::istringstream& in, std::array<double, N>& numbers, size_t count = N) {
    for (size_t i = 0; i < count; ++i) {
        std::string word;
        if (!(in >> word))
            return false;
        char* end = nullptr;
        numbers[i] = std::strtod(word.c_str(), &end);
        if (*end != '\0')
            return false;
    }
    return true;
}

template <size_t N>
std::string numbers(const std::array<double, N>& values) {
    std::string text;
    for (double v : values)
        text += " " + probeNumber(v);
    return text;
}

// Each camera function once, with its name, in the order of the check.
struct NamedFunction {
    CameraFunction function;
    const char* name;
};
const NamedFunction CameraFunctions[] = {
    {CameraFunction::calcUVN, "calcUVN"}, {CameraFunction::keySpecial, "keySpecial"},
    {CameraFunction::tumble, "tumble"},   {CameraFunction::motion, "motion"},
    {CameraFunction::display, "display"},
};

}  // namespace

const std::vector<CameraFunction>& cameraFunctions() {
    static const std::vector<CameraFunction> functions = [] {
        std::vector<CameraFunction> all;
        for (const NamedFunction& f : CameraFunctions)
            all.push_back(f.function);
        return all;
    }();
    return functions;
}

std::string functionName(CameraFunction function) {
    for (const NamedFunction& f : CameraFunctions)
        if (f.function == function)
            return f.name;
    return "?";
}

CameraAction CameraAction::press(const std::string& key, int times) {
    return CameraAction{Key, key, times};
}

CameraAction CameraAction::drag(int button, int dx, int dy, int steps) {
    return CameraAction{Drag, "", 1, button, dx, dy, steps};
}

std::string CameraAction::describe() const {
    if (kind == Key) {
        const std::string name = key == "Prior" ? "Page Up" : key == "Next" ? "Page Down" : key;
        return times == 1 ? "the " + name + " key"
                          : std::to_string(times) + " presses of the " + name + " key";
    }
    static const char* buttons[] = {"?", "left", "middle", "right"};
    return std::string("the ") + (button >= 1 && button <= 3 ? buttons[button] : "?") +
           " drag by (" + std::to_string(dx) + ", " + std::to_string(dy) + ") pixels";
}

std::string probeNumber(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string CameraState::startText() const {
    return "eye" + numbers(eye) + " viewRotation" + numbers(rotation);
}

std::string CameraState::text() const {
    return startText() + " view" + (haveView ? numbers(view) : " none") +
           (haveAfter ? " after eye" + numbers(eyeAfter) + " viewRotation" + numbers(rotationAfter)
                      : "");
}

bool CameraState::parse(const std::string& text, CameraState& state) {
    std::istringstream in(text);
    std::string eyeWord, rotationWord, viewWord;
    CameraState s;
    if (!(in >> eyeWord) || eyeWord != "eye" || !readNumbers(in, s.eye) || !(in >> rotationWord) ||
        rotationWord != "viewRotation" || !readNumbers(in, s.rotation) || !(in >> viewWord) ||
        viewWord != "view")
        return false;
    std::string next;
    const std::streampos mark = in.tellg();
    if (in >> next && next == "none") {
        s.haveView = false;
    } else {
        in.clear();
        in.seekg(mark);
        if (!readNumbers(in, s.view))
            return false;
        s.haveView = true;
    }
    std::string afterWord;
    if (in >> afterWord) {
        if (afterWord != "after" || !(in >> eyeWord) || eyeWord != "eye" ||
            !readNumbers(in, s.eyeAfter) || !(in >> rotationWord) ||
            rotationWord != "viewRotation" || !readNumbers(in, s.rotationAfter))
            return false;
        s.haveAfter = true;
    }
    if (in >> afterWord)
        return false;
    state = s;
    return true;
}

std::string frameWords(int frame, int inputs, const CameraState& state) {
    return "frame " + std::to_string(frame) + " inputs " + std::to_string(inputs) + " " +
           state.text();
}

bool ProbeReport::parse(const std::string& line, ProbeReport& report) {
    const std::string prefix = ProbeReportPrefix;
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string words = line.substr(prefix.size());
    ProbeReport r;
    if (words == "started" || words == "set up" || words == "main loop") {
        r.kind = words == "started" ? Started : words == "set up" ? SetUp : MainLoop;
        report = r;
        return true;
    }
    if (words.rfind("case ", 0) == 0) {
        std::istringstream number(words.substr(5));
        r.kind = Case;
        if (!(number >> r.number) || r.number < 1 || !(number >> std::ws).eof())
            return false;
        report = r;
        return true;
    }
    std::istringstream in(words);
    std::string frameWord, inputsWord, rest;
    if (!(in >> frameWord >> r.frame >> inputsWord >> r.inputs) || frameWord != "frame" ||
        inputsWord != "inputs" || !std::getline(in >> std::ws, rest) ||
        !CameraState::parse(rest, r.state))
        return false;
    report = r;
    return true;
}

std::string ProbeNext::line() const {
    return "case " + std::to_string(number) + " inputs " + std::to_string(inputs) + " start " +
           start + "\n";
}

bool ProbeNext::parse(const std::string& line, ProbeNext& next) {
    std::istringstream in(line);
    std::string caseWord, inputsWord, startWord;
    ProbeNext n;
    if (!(in >> caseWord >> n.number >> inputsWord >> n.inputs >> startWord) ||
        caseWord != "case" || inputsWord != "inputs" || startWord != "start" || n.number < 1 ||
        n.inputs < 0)
        return false;
    std::getline(in >> std::ws, n.start);
    next = n;
    return true;
}

bool ProbeStart::parse(const std::string& text, ProbeStart& start) {
    std::istringstream in(text);
    ProbeStart s;
    for (std::string word; in >> word;) {
        std::array<double, 8> n{};
        if (word == "eye" && readNumbers(in, s.eye)) {
            s.haveEye = true;
        } else if (word == "viewRotation" && readNumbers(in, s.rotation)) {
            s.haveRotation = true;
        } else if (word == "t" && readNumbers(in, n, 1)) {
            s.haveT = true;
            s.t = int(n[0]);
        } else if (word == "calcUVN" && readNumbers(in, n)) {
            s.haveCalcUVN = true;
            for (size_t i = 0; i < 4; ++i) {
                s.VPN[i] = n[i];
                s.VUP[i] = n[4 + i];
            }
        } else {
            return false;
        }
    }
    start = s;
    return true;
}

bool probeFrames(const std::string& text, std::vector<CameraState>& states, std::string& bad) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        ProbeReport report;
        if (!ProbeReport::parse(line, report)) {
            bad = "not a report of the probe: " + line;
            return false;
        }
        if (report.kind == ProbeReport::Frame)
            states.push_back(report.state);
    }
    return true;
}
