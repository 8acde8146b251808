// probe.cpp: lets the exercise checker set and read the camera of a running program.
//
// It is linked, next to the unchanged application module, into the probe builds of the
// programs (tarnik_probe, tarnik_start_probe, tarnik_submission_probe), which are compiled
// with TARNIK_OBSERVED: the module's display() then calls observeView() below with the
// view matrix it draws the world through (App.h). The probe watches the module's GLUT
// calls through the one GL recorder (GlRecorder.h), which gives it two moments:
//
// Before the first frame (glutMainLoop, after init) it sets the camera the case starts
// from, read from TARNIK_PROBE_START. At the end of every frame (just before the buffers
// are swapped) it writes one line to standard error with the camera the frame drew with
// and the view matrix display() named. Both texts are those of Camera.h.
#include "App.h"
#include "Camera.h"
#include "GlRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int frame = 0;
bool haveView = false;  // this frame has named its view matrix
mat4 view;

[[noreturn]] void badStart(const std::string& text) {
    std::fprintf(stderr, "tarnik-probe: cannot read %s \"%s\"\n", ProbeStartVariable, text.c_str());
    std::exit(2);
}

vec4 vector(const double* n) { return vec4(float(n[0]), float(n[1]), float(n[2]), float(n[3])); }

// The case's start camera, in the order Camera.h gives.
void setStart(const std::string& text) {
    ProbeStart start;
    if (!ProbeStart::parse(text, start))
        badStart(text);
    if (start.haveEye)
        eye = vector(start.eye.data());
    if (start.haveRotation)
        for (int row = 0; row < 4; ++row)
            viewRotation[row] = vector(start.rotation.data() + 4 * row);
    if (start.haveT)
        t = start.t;
    if (start.haveCalcUVN)
        calcUVN(vector(start.VPN.data()), vector(start.VUP.data()));
}

// The camera as the program holds it now, with the view of this frame.
CameraState cameraNow() {
    CameraState s;
    for (int i = 0; i < 4; ++i)
        s.eye[i] = eye[i];
    s.haveView = haveView;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            s.rotation[4 * row + column] = viewRotation[row][column];
            s.view[4 * row + column] = view[row][column];
        }
    return s;
}

void onCall(const RecordedCall& call) {
    if (call.kind == RecordedCall::MainLoop) {
        if (const char* start = std::getenv(ProbeStartVariable))
            setStart(start);
    } else if (call.kind == RecordedCall::SwapBuffers) {
        // Written in one piece before the swap, so the line is there by the time anyone
        // sees the frame on the screen.
        std::fputs((probeLine(++frame, cameraNow()) + "\n").c_str(), stderr);
        std::fflush(stderr);
        haveView = false;
    }
}

// Made before main runs, so that it sees every call the program makes; keeps none.
struct Probe {
    GlRecorder recorder;
    Probe() {
        recorder.keep = false;
        recorder.onCall = onCall;
    }
} probe;

}  // namespace

void observeView(const mat4& v) {
    view = v;
    haveView = true;
}
