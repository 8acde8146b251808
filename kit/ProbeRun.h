// ProbeRun: one run of a probe build (probe.cpp) through the actions of a case, under the
// current X display (create a VirtualDisplay first).
//
// The program is started with the case's start in TARNIK_PROBE_START and a report file of
// its own in TARNIK_PROBE_REPORT (Camera.h); the actions are sent as real key presses and
// drags. Frames and handled inputs are known from the probe's reports, so the camera
// after an action is the one the first frame drawn after the action's input callbacks
// began with, however many frames a program draws or whether it redraws all the time.
// What goes wrong is told apart at once, not after a long time-out:
//   - the program ends or stops at start-up: where (before init, in init's calcUVN, later
//     in init, in the case's start or the first frame) is told by the reports it got to,
//     within InitTimeout seconds once init has begun;
//   - the program ends while an action is handled;
//   - an action is handled but draws no frame within FrameTimeout seconds: the f key,
//     whose redraw is the program's own, then tells a program that does not request a
//     redisplay (it draws for f) from one that hangs (it does not);
//   - an action is not handled within FrameTimeout seconds: the program hangs.
#pragma once

#include "Camera.h"
#include "Image.h"

#include <string>
#include <vector>

struct ProbeRun {
    enum Trouble { None, StartUp, Ended, NoRedisplay, Hangs, Unreadable };
    // How far start-up got: the last report before the trouble.
    enum Stage { NotStarted, Started, SetUp, MainLoop, Drawn };
    Trouble trouble = None;
    Stage stage = NotStarted;
    int action = -1;     // the action during which the trouble came (-1: before the first)
    int status = -1;     // the exit status when the program ended
    std::string detail;  // for Unreadable: what could not be read
    // The camera at the first frame and after each action that completed. After
    // NoRedisplay, also the camera after the action that drew nothing (read at f's frame).
    std::vector<CameraState> states;
    bool havePicture = false;
    Image picture;       // the window at the end, when asked for
    double seconds = 0;  // how long the run took
};

extern const double FrameTimeout;
// Seconds from "started" to the main loop: init() compiles two small shaders and makes a
// few buffers, which takes well under a second.
extern const double InitTimeout;

// `start` is the text for TARNIK_PROBE_START (may be empty).
ProbeRun runProbe(const std::string& program, const std::string& start,
                  const std::vector<CameraAction>& actions, bool picture);
