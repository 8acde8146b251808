// ProbeRun: one run of a probe build (probe.cpp) through the actions of a case, under the
// current X display (create a VirtualDisplay first).
//
// The program is started with the case's start in TARNIK_PROBE_START, the actions are
// sent as real key presses and drags, and the camera the probe reports is read after the
// first frame and after each action. What goes wrong is told apart at once, not after a
// long time-out:
//   - the program ends (exits or is killed by a signal) before its first frame, or while
//     an action is handled;
//   - an action draws no frame within FrameTimeout seconds (a frame takes milliseconds):
//     the f key, whose redraw is the program's own, then tells a program that does not
//     request a redisplay (it draws for f) from one that hangs (it does not).
#pragma once

#include "Camera.h"
#include "Image.h"

#include <string>
#include <vector>

struct ProbeRun {
    enum Trouble { None, StartUp, Ended, NoRedisplay, Hangs, Unreadable };
    Trouble trouble = None;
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

// `start` is the text for TARNIK_PROBE_START (may be empty).
ProbeRun runProbe(const std::string& program, const std::string& start,
                  const std::vector<CameraAction>& actions, bool picture);

// The probe lines of a program's standard error, in order; other lines are skipped.
// Returns false (with the line in `bad`) on a probe line it cannot read.
bool probeStates(const std::string& stderrText, std::vector<CameraState>& states, std::string& bad);
