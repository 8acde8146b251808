// ControlsText.h: waiting for a started program to finish its start-up.
//
// The program prints its controls text at the very end of start-up, after
// the shader program is built and every mesh is uploaded, and only then
// enters the event loop that draws frames.
#pragma once

#include "Controls.h"
#include "TarnikApp.h"

#include <string>

// True once the controls text's heading is on the program's standard output; false
// if the program ends or timeoutSeconds pass first. TarnikApp already waits
// for a first frame, but while a slow start-up (a large shader compiling)
// runs, the window exists and what the X server paints into it may pass
// for one.
inline bool waitForControls(TarnikApp& app, double timeoutSeconds = 60) {
    const std::string heading = ControlsLines[0];
    return app.waitForOutput(heading.substr(heading.find_first_not_of('\n')), timeoutSeconds);
}
