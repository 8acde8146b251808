#include "Camera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

const char* const ProbeStartVariable = "TARNIK_PROBE_START";

namespace {

const std::string ProbePrefix = "tarnik-probe frame ";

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

}  // namespace

const std::vector<CameraFunction>& cameraFunctions() {
    using F = CameraFunction;
    static const std::vector<CameraFunction> functions = {F::calcUVN, F::keySpecial, F::tumble,
                                                          F::motion, F::display};
    return functions;
}

std::string functionName(CameraFunction function) {
    switch (function) {
        case CameraFunction::calcUVN:
            return "calcUVN";
        case CameraFunction::keySpecial:
            return "keySpecial";
        case CameraFunction::tumble:
            return "tumble";
        case CameraFunction::motion:
            return "motion";
        case CameraFunction::display:
            return "display";
    }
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
    return startText() + " view" + (haveView ? numbers(view) : " none");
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
    state = s;
    return true;
}

std::string probeLine(int frame, const CameraState& state) {
    return ProbePrefix + std::to_string(frame) + " " + state.text();
}

bool isProbeLine(const std::string& line) {
    return line.compare(0, ProbePrefix.size(), ProbePrefix) == 0;
}

bool parseProbeLine(const std::string& line, int& frame, CameraState& state) {
    if (!isProbeLine(line))
        return false;
    std::istringstream in(line.substr(ProbePrefix.size()));
    std::string rest;
    if (!(in >> frame) || !std::getline(in >> std::ws, rest))
        return false;
    return CameraState::parse(rest, state);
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
