// CameraCases: the camera behaviour of tarnik as a table of small cases, for the
// whole-program tests. Each case sends keys and drags (the kit's CameraActions, Camera.h)
// to the running program and states, as test assertions with glm's double-precision
// algebra as the reference, what the five camera functions must have done with the camera
// after each of them. (The exercise checker in kit/ computes nothing: it compares with
// results recorded from the program; these cases compute what the camera must do.)
//
// The camera is read from tarnik_probe, tarnik's own module with the kit's probe, which
// reports eye, viewRotation and the view matrix the frame draws the world through
// (kit/probe.cpp), once after start-up and once after each action:
//
//     states.size() == actions.size() + 1
//     states[0]        after start-up, before any input
//     states[i]        after actions[i - 1] and all the frames it caused
//
// The cases are independent per function: a keySpecial, tumble or motion case compares the
// state after its action with the state before it, never with the textbook start view, so
// it passes whether or not calcUVN is right. Only the calcUVN cases look at the start
// rotation itself, and only the display cases look at the view matrix.
//
// Tolerances: rotations entry by entry within 1e-4 (about 0.006 degrees; 1e-3 after the 90
// presses of the quarter-turn case), positions within 1e-3 world units: far above float
// rounding, far below the effect of one wrong step. The reset case compares exactly: r
// rebuilds the start state by the same computations as start-up.
#pragma once

#include "Camera.h"
#include "Kovra.h"

#include <functional>
#include <string>
#include <vector>

class TarnikApp;

struct CameraTestCase {
    CameraFunction function;
    std::string name;  // "Right arrow", "left drag right, tumble point ahead"
    std::vector<CameraAction> actions;
    // Asserts what the states of a complete run must be.
    std::function<void(const std::vector<CameraState>& states)> expect;
};

// Every case, grouped by function in the order calcUVN, keySpecial, tumble, motion, display.
const std::vector<CameraTestCase>& cameraTestCases();

// Runs the probe build `probe` under the current X display (create a VirtualDisplay
// first) through the actions; throws std::runtime_error if it cannot be run to the end.
std::vector<CameraState> cameraStates(const std::string& probe,
                                      const std::vector<CameraAction>& actions);

// ---- For the other whole-program tests -------------------------------------------------

// Waits until the program has really drawn its first frame (the window shows the grey it
// clears to near each corner) and its frames have settled. TarnikApp takes the first
// damage report of the window for the first frame, but on a busy machine that report can
// come before the program has drawn anything (seen about once in a hundred runs under
// "ctest -j": the first swap came only after the first key press). Call it right after
// starting the program, before counting frames or reading the picture.
void waitForFirstPicture(TarnikApp& app);
