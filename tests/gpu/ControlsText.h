// ControlsText.h: waiting for a started program to finish its start-up.
//
// The program prints its controls text at the very end of start-up, after
// the shader program is built and every mesh is uploaded, and only then
// enters the event loop that draws frames.
#pragma once

#include "TarnikApp.h"

#include <string>
#include <unistd.h>

const char* const ControlsHeading = "************  Controls **************";

// True once the controls text is on the program's standard output; false
// if the program ends or timeoutSeconds pass first. TarnikApp already waits
// for a first frame, but while a slow start-up (a large shader compiling)
// runs, the window exists and what the X server paints into it may pass
// for one.
inline bool waitForControls(TarnikApp& app, double timeoutSeconds = 60) {
    for (double waited = 0; waited < timeoutSeconds; waited += 0.01) {
        if (app.stdoutText().find(ControlsHeading) != std::string::npos) {
            return true;
        }
        if (!app.running()) {
            break;
        }
        usleep(10000);
    }
    return app.stdoutText().find(ControlsHeading) != std::string::npos;
}
