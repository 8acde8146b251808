// ProbeRunner: runs the camera cases (tests/app/CameraCases.h) against the probe build of
// a program, tarnik_start_probe or tarnik_probe (see probe.cpp), which writes its eye and
// viewRotation to standard error at every frame. The state after start-up and after each
// action is therefore the program's own, even while display does not yet show it.
//
//     VirtualDisplay display;
//     CameraRun run = probeRunner("tarnik_start_probe", {CameraAction::press("Right")});
//     run.states[1].viewRotation           // as the program held it after the key
//
// probeRunner leaves haveViewUpload false. tracedProbeRunner also runs the program under
// apitrace and fills viewUpload with the view matrix of the same frame, which is what the
// display cases compare with the state; it is slower, so it is meant for those cases.
#pragma once

#include "CameraCases.h"

#include <string>
#include <vector>

CameraRun probeRunner(const std::string& program, const std::vector<CameraAction>& actions);
CameraRun tracedProbeRunner(const std::string& program, const std::vector<CameraAction>& actions);

// One line of the probe: the frame number (counting buffer swaps from 1) and the state.
struct ProbeFrame {
    int frame = 0;
    CameraState state;
};

// The probe lines in a program's standard error, in order; other lines are skipped.
// Throws std::runtime_error on a probe line it cannot read.
std::vector<ProbeFrame> probeFrames(const std::string& stderrText);
