// Camera: the words the exercise kit and the tests share about the camera of a running
// program: its five camera functions, the input steps that exercise them, the camera
// state, and the probe's text format, written by probe.cpp and read by the checker.
//
// The probe (probe.cpp) reports to the file named by TARNIK_PROBE_REPORT, one whole line
// per report, never on the program's own standard output or error:
//
//     tarnik-probe started                        glewInit has returned
//     tarnik-probe set up                         init() got past calcUVN to initGL
//     tarnik-probe main loop                      the event loop is about to start
//     tarnik-probe frame 1 inputs 0 eye 0 20 30 1 viewRotation 1 0 0 0 ... view 1 0 ... 1
//         after eye 0 20 30 1 viewRotation 1 0 ...    (all on one line)
//
// `frame` counts the calls of display() from 1; `inputs` the input callbacks that had
// returned when it began; `eye` (x, y, z, w) and `viewRotation` (16 entries, row after
// row) are the camera display() began with, `view` the matrix it drew the world through
// (or the word "none" if it did not get that far), and `after` the camera it left. Nine
// significant digits give back every float exactly; NaN and infinities are written "nan",
// "inf" and "-inf".
//
// It sets the camera a case starts from, before the first frame, from the environment
// variable TARNIK_PROBE_START, words and numbers:
//
//     eye X Y Z W  viewRotation M00 M01 ... M33  t N  calcUVN VPNX VPNY VPNZ VPNW VUPX ... VUPW
//
// each part optional, applied in that order; calcUVN calls the program's calcUVN with the
// two vectors, so that it is checked on start vectors of the check's choosing.
//
// Where several cases run in one start of the program (ProbeRuns, ProbeRun.h), the checker
// hands each further case over through the file TARNIK_PROBE_NEXT names, which only it
// writes, one whole line per case, appended:
//
//     case 2 inputs 12 start eye 0 20 30 1 viewRotation ...
//
// The probe takes a case once the input callbacks of the one before (12 here) have all
// returned: it gives back the globals of App.h as they were at the main loop, puts the
// start in TARNIK_PROBE_START, reports "tarnik-probe case 2", sets the start as above and
// redraws; from there it counts frames and inputs from 0 again.
#pragma once

#include <array>
#include <string>
#include <vector>

// The five functions of the application module that make the camera work. A new one is
// a value here, its name in Camera.cpp's list and its table of cases in Cases.cpp.
enum class CameraFunction { calcUVN, keySpecial, tumble, motion, display };

const std::vector<CameraFunction>& cameraFunctions();  // in the order of the check
std::string functionName(CameraFunction function);     // "calcUVN", ...

// One input step: a key pressed `times` times, or one mouse drag.
struct CameraAction {
    enum Kind { Key, Drag };
    Kind kind = Key;
    std::string key;  // an X keysym name ("Right", "Prior" for Page Up, "r", ...)
    int times = 1;
    // Drag: button 1 left, 2 middle, 3 right, from the window centre by (dx, dy) pixels
    // (y grows downwards) in `steps` motion events.
    int button = 0;
    int dx = 0, dy = 0;
    int steps = 10;

    static CameraAction press(const std::string& key, int times = 1);
    static CameraAction drag(int button, int dx, int dy, int steps = 10);

    // For messages: "the Up key", "90 presses of the Right key", "the left drag by
    // (10, 0) pixels".
    std::string describe() const;
};

// The camera of a running program as the probe reports it.
struct CameraState {
    std::array<double, 4> eye{};        // x, y, z, w
    std::array<double, 16> rotation{};  // viewRotation, row after row
    bool haveView = false;              // the frame drew the world through a view matrix
    std::array<double, 16> view{};      // that matrix, row after row
    // The camera display() left, when known (a probe's frame; not in a recording's start).
    bool haveAfter = false;
    std::array<double, 4> eyeAfter{};
    std::array<double, 16> rotationAfter{};

    // "eye X Y Z W viewRotation ..." (16 numbers): a start for TARNIK_PROBE_START.
    std::string startText() const;
    // The probe's words after "frame N inputs K": "eye ... viewRotation ... view ...|none"
    // and, when known, " after eye ... viewRotation ...".
    std::string text() const;
    // Reads text(); false if it is not such a text. NaN and infinities are read too.
    static bool parse(const std::string& text, CameraState& state);
};

// ---- The probe's text format ------------------------------------------------------------

extern const char* const ProbeStartVariable;   // "TARNIK_PROBE_START"
extern const char* const ProbeReportVariable;  // "TARNIK_PROBE_REPORT"
extern const char* const ProbeReportPrefix;    // "tarnik-probe ", which starts every report
extern const char* const ProbeNextVariable;    // "TARNIK_PROBE_NEXT"

// The words of a frame report after the prefix: "frame N inputs K " + state.text().
std::string frameWords(int frame, int inputs, const CameraState& state);

// One report line of the probe, read.
struct ProbeReport {
    enum Kind { Started, SetUp, MainLoop, Case, Frame };
    Kind kind = Frame;
    int frame = 0, inputs = 0;  // Frame
    int number = 0;             // Case: the number the checker gave the case
    CameraState state;          // Frame
    // Reads a line (without its newline); false if it is not a report of the probe.
    static bool parse(const std::string& line, ProbeReport& report);
};

// The frames of a whole report file's text, in order: the state of each Frame report.
// False, with the line in `bad`, if a line is not a report of the probe.
bool probeFrames(const std::string& text, std::vector<CameraState>& states, std::string& bad);

// A case handed to a running program, one line of the TARNIK_PROBE_NEXT file.
struct ProbeNext {
    int number = 0;     // of the case, from 2 (the first in a start is the program's own)
    int inputs = 0;     // the input callbacks of the case before, all of which come first
    std::string start;  // the text for TARNIK_PROBE_START (may be empty)

    std::string line() const;  // with its newline
    // Reads a line (without its newline); false if it is not such a line.
    static bool parse(const std::string& line, ProbeNext& next);
};

// A start for TARNIK_PROBE_START, part by part.
struct ProbeStart {
    bool haveEye = false;
    std::array<double, 4> eye{};
    bool haveRotation = false;
    std::array<double, 16> rotation{};
    bool haveT = false;
    int t = 0;
    bool haveCalcUVN = false;
    std::array<double, 4> VPN{}, VUP{};

    // Reads the words above; false if the text is not made of them.
    static bool parse(const std::string& text, ProbeStart& start);
};

// A number as the probe writes it: "%.9g", "nan", "inf", "-inf".
std::string probeNumber(double value);
