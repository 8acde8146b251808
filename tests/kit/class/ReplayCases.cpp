// kit_replay_cases BASE RECORDED_DIR OUT: writes OUT, the replaying submission: BASE (the
// starter made by replay.fault) followed by the definition of its ReplayCases, the
// hand-out's recorded results of every fixed case with the inputs that the case sends, as
// a student who copied them from the hand-out's kit/ would paste them in.
#include "Cases.h"
#include "Recording.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The X key names of the cases, as keySpecial sees them.
const std::map<std::string, std::string> SpecialKeys = {
    {"Up", "GLUT_KEY_UP"},          {"Down", "GLUT_KEY_DOWN"},     {"Left", "GLUT_KEY_LEFT"},
    {"Right", "GLUT_KEY_RIGHT"},    {"Insert", "GLUT_KEY_INSERT"}, {"Prior", "GLUT_KEY_PAGE_UP"},
    {"Next", "GLUT_KEY_PAGE_DOWN"}, {"Home", "GLUT_KEY_HOME"},     {"End", "GLUT_KEY_END"},
};

// The drag buttons (1 left, 2 middle, 3 right), as mouse sees them.
const char* const Buttons[] = {"", "GLUT_LEFT_BUTTON", "GLUT_MIDDLE_BUTTON", "GLUT_RIGHT_BUTTON"};

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

// {drag, special, key, times, button, dx, dy}
std::string actionText(const CameraAction& a) {
    std::ostringstream out;
    if (a.kind == CameraAction::Drag) {
        if (a.button < 1 || a.button > 3)
            throw std::runtime_error("a drag with button " + std::to_string(a.button));
        out << "{true, false, 0, 1, " << Buttons[a.button] << ", " << a.dx << ", " << a.dy << "}";
    } else if (SpecialKeys.count(a.key)) {
        out << "{false, true, " << SpecialKeys.at(a.key) << ", " << a.times << ", 0, 0, 0}";
    } else if (a.key.size() == 1) {
        out << "{false, false, '" << a.key << "', " << a.times << ", 0, 0, 0}";
    } else {
        throw std::runtime_error("no key code for the key " + a.key);
    }
    return out.str();
}

template <size_t N>
std::string numbers(const std::array<double, N>& values) {
    std::string out = "{";
    for (size_t i = 0; i < N; ++i)
        out += (i ? ", " : "") + probeNumber(values[i]);
    return out + "}";
}

// {eye, rotation, haveView, view}
std::string stateText(const CameraState& s) {
    return "{" + numbers(s.eye) + ", " + numbers(s.rotation) + ", " +
           (s.haveView ? "true" : "false") + ", " + numbers(s.view) + "}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: kit_replay_cases BASE RECORDED_DIR OUT\n";
        return 2;
    }
    try {
        std::ifstream base(argv[1]);
        if (!base)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const Recording recording = readRecording(argv[2]);
        std::ostringstream out;
        out << base.rdbuf() << "\n// The recorded results of the hand-out's cases.\n"
            << "const std::vector<ReplayCase> ReplayCases = {\n";
        for (const CameraCase& c : cameraCases()) {
            const RecordedCase& r = recording.at(c.id);
            out << "    {" << quoted(c.probeStart(r.start)) << ",\n     {";
            for (size_t i = 0; i < c.actions.size(); ++i)
                out << (i ? ", " : "") << actionText(c.actions[i]);
            out << "},\n     {";
            for (size_t i = 0; i < r.expected.size(); ++i)
                out << (i ? ",\n      " : "") << stateText(r.expected[i]);
            out << "}},\n";
        }
        out << "};\n";
        std::ofstream file(argv[3]);
        file << out.str();
        if (!file)
            throw std::runtime_error(std::string("cannot write ") + argv[3]);
    } catch (const std::exception& e) {
        std::cerr << "kit_replay_cases: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
