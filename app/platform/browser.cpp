// browser.cpp: the platform in the browser (Emscripten's GLUT on an HTML canvas
// with WebGL 2); see Platform.h.
#include "Platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace Platform {

namespace {

void (*motionCallback)(int x, int y) = nullptr;
void (*reshapeCallback)(int width, int height) = nullptr;
void (*contextRestoredCallback)() = nullptr;

// Called by the library for each mouse movement with a button held, after it has
// stored the event's position (in canvas pixels) in Browser.mouseX and Y.
void motionRelay(int /*previousX*/, int /*previousY*/) {
    const int x = EM_ASM_INT({ return Browser.mouseX; });
    const int y = EM_ASM_INT({ return Browser.mouseY; });
    motionCallback(x, y);
}

// The browser has given the canvas a new WebGL context in place of the one it took
// away (the page let it, by refusing the loss's default). The new context is empty: no
// program, no vertex arrays, every state at its default, and none of the extensions the
// GL library had enabled in the old one. Those are enabled again, the program makes its
// GL objects anew, the viewport is set again for the canvas's size, and the frame is
// drawn. Then the page says that the program runs again.
EM_BOOL contextRestored(int /*eventType*/, const void* /*reserved*/, void* /*userData*/) {
    EM_ASM({
        GL.currentContext.initExtensionsDone = false;
        GL.initExtensions(GL.currentContext);
    });
    contextRestoredCallback();
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (reshapeCallback != nullptr) {
        reshapeCallback(width, height);
    }
    glutPostRedisplay();
    EM_ASM({
        if (Module.contextRestored)
            Module.contextRestored();
    });
    return EM_TRUE;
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

void reshapeFunc(void (*callback)(int width, int height)) {
    reshapeCallback = callback;
    glutReshapeFunc(callback);
}

void contextRestoredFunc(void (*callback)()) {
    contextRestoredCallback = callback;
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE,
                                                 callback != nullptr ? contextRestored : nullptr);
}

}  // namespace Platform
