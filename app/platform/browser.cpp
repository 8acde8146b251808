// browser.cpp: the platform in the browser (Emscripten's GLUT on an HTML canvas
// with WebGL 2); see Platform.h.
#include "Platform.h"

#include <emscripten.h>

namespace Platform {

namespace {

void (*motionCallback)(int x, int y) = nullptr;

// Called by the library for each mouse movement with a button held, after it has
// stored the event's position (in canvas pixels) in Browser.mouseX and Y.
void motionRelay(int /*previousX*/, int /*previousY*/) {
    const int x = EM_ASM_INT({ return Browser.mouseX; });
    const int y = EM_ASM_INT({ return Browser.mouseY; });
    motionCallback(x, y);
}

}  // namespace

// A page's standard streams are its console: always open.
void openClosedStandardStreams() {}

// A page without WebGL 2 says so itself.
void reportRefusedCoreContext() {}

void requestCoreProfile(int /*major*/, int /*minor*/) {}

void motionFunc(void (*callback)(int x, int y)) {
    motionCallback = callback;
    glutMotionFunc(callback != nullptr ? motionRelay : nullptr);
}

// The canvas keeps the size the page gives it: every size reaches the callbacks.
void displayFunc(void (*callback)()) { glutDisplayFunc(callback); }

void reshapeFunc(void (*callback)(int width, int height)) { glutReshapeFunc(callback); }

}  // namespace Platform
