// CameraCases: the camera behaviour of tarnik as a list of small cases, for the
// whole-program tests of tarnik: each case computes what the five camera functions
// (calcUVN, keySpecial, tumble, display, motion) should do. (The exercise checker in kit/
// has cases of its own that compute nothing: it compares with recorded results.)
//
// A case is
//   - the function it exercises (CameraFunction),
//   - a short name shown to students ("Right arrow", "left drag right, tumble point ahead"),
//   - the input: a list of CameraActions (key presses and mouse drags, sent as real X input),
//   - a check that looks at the camera state (CameraState) read from the running program
//     after start-up and after each action, and answers with a CheckResult: pass or fail
//     and one plain sentence, "expected ...; seen ...".
//
// Where the state comes from is not the cases' business. A CameraRunner starts the program
// under the current X display (create a VirtualDisplay first), performs the actions one by
// one, and hands back one CameraState after start-up and one after each action:
//
//     run.states.size() == actions.size() + 1
//     run.states[0]        the state after start-up, before any input
//     run.states[i]        the state after actions[i - 1] and all the frames it caused
//
// The runner here:
//   - traceRunner: runs the program under apitrace and reads the view matrix the
//     program uploads in each frame: the first upload to "model_view" after the marker's
//     five draws (its cube, its outline and its three axis rods, all drawn with
//     Translate(0, 0, -30) and the rods' own matrices). From that matrix [R | c] it takes
//     viewRotation = R and eye = -R^-1 c (= -R^T c for a rotation). This is right for a
//     program whose display is finished, such as tarnik; viewFromFrame() finds the matrix.
//
// The cases are independent per function: a keySpecial, tumble or motion case compares the
// state after its action with the state before it as read from the program, never with the
// textbook start view, so it passes whether or not calcUVN is finished. Only the calcUVN
// cases look at the start rotation itself, and only the display cases compare the uploaded
// view matrix with the state.
//
//     VirtualDisplay display;
//     for (const CameraCase& c : cameraCases()) {
//         CheckResult r = runCase(c, "tarnik", traceRunner);
//         std::cout << functionName(c.function) << ", " << c.name << ": "
//                   << (r.pass ? "passed" : r.sentence) << "\n";
//     }
//
// Tolerances: rotations are compared entry by entry within 1e-4 (about 0.006 degrees; 1e-3
// after the 90 presses of the quarter-turn case), positions within 1e-3 world units; both
// are far above float rounding and the 7 digits apitrace prints, and far below the effect
// of one wrong step.
// The reset case compares exactly: r rebuilds the start state by the same computations as
// start-up, so a correct program reproduces it to the last bit.
#pragma once

#include "Kovra.h"

#include <functional>
#include <string>
#include <vector>

class TarnikApp;
struct GlFrame;

// The five functions of the application module that make the camera work.
enum class CameraFunction { calcUVN, keySpecial, tumble, display, motion };

// "calcUVN", "keySpecial", "tumble", "display", "motion".
std::string functionName(CameraFunction function);

// One input step: a key pressed `times` times, or one mouse drag.
struct CameraAction {
    enum Kind { Key, Drag };
    Kind kind = Key;
    // Key: an X keysym name ("Right", "Prior" for Page Up, "t", ...).
    std::string key;
    int times = 1;
    // Drag: button 1 left, 2 middle, 3 right; from the window centre by (dx, dy) pixels
    // (y grows downwards) in `steps` motion events of equal size.
    int button = 0;
    int dx = 0, dy = 0;
    int steps = 10;

    static CameraAction press(const std::string& key, int times = 1);
    static CameraAction drag(int button, int dx, int dy, int steps = 10);

    // For messages: "Right x90", "left drag by (10, 0) pixels".
    std::string describe() const;
};

// The camera as the program holds it: eye and viewRotation (rows u, v, n and (0, 0, 0, 1)),
// and the view matrix the last frame uploaded, if it is known.
struct CameraState {
    vec4 eye;
    mat4 viewRotation;
    bool haveViewUpload = false;
    mat4 viewUpload;
};

// What a runner hands back; `error` is non-empty (and `states` incomplete) when the program
// could not be run to the end, e.g. it crashed or drew no frame for an action.
struct CameraRun {
    std::vector<CameraState> states;
    std::string error;
};

// Runs `program` (a file name in the build folder or a path, as for TarnikApp) under the
// current X display with the actions, and returns the states.
using CameraRunner =
    std::function<CameraRun(const std::string& program, const std::vector<CameraAction>& actions)>;

struct CheckResult {
    bool pass = false;
    std::string sentence;  // "expected ...; seen ..." (on a pass a short note of what was seen)
};

struct CameraCase {
    CameraFunction function;
    std::string name;  // shown to students, e.g. "Right arrow"
    std::vector<CameraAction> actions;
    // Gets the states of a complete run (states.size() == actions.size() + 1).
    std::function<CheckResult(const std::vector<CameraState>& states)> check;
};

// Every case, grouped by function in the order calcUVN, keySpecial, tumble, motion, display.
const std::vector<CameraCase>& cameraCases();

// Runs one case with the runner and checks it. A run that failed is a failed case whose
// sentence says why (the runner's error).
CheckResult runCase(const CameraCase& cameraCase, const std::string& program,
                    const CameraRunner& runner);

// ---- The trace-based runner and its parts, for other runners to reuse -----------------

// Runs the program under "apitrace trace", performs the actions, quits with q and reads the
// view matrix uploaded by the last frame before start-up ended and after each action.
CameraRun traceRunner(const std::string& program, const std::vector<CameraAction>& actions);

// Performs one action on a running program and waits for the frames it causes.
void perform(TarnikApp& app, const CameraAction& action);

// Waits until the program has really drawn its first frame (the window shows the grey it
// clears to near each corner) and its frames have settled. TarnikApp takes the first
// damage report of the window for the first frame, but on a busy machine that report can
// come before the program has drawn anything (seen about once in a hundred runs under
// "ctest -j": the first swap came only after the first key press). Call it right after
// starting the program, before counting frames or reading the picture.
void waitForFirstPicture(TarnikApp& app);

// The state of a program whose display uploads view = viewRotation * Translate(-eye).
CameraState stateFromView(const mat4& view);

// The view matrix of one traced frame: the first upload to the uniform at
// `modelViewLocation` after the marker's five draws. False if the frame has none.
bool viewFromFrame(const GlFrame& frame, double modelViewLocation, mat4& view);
