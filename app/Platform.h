// Platform.h: the windowing library, for the desktop and for the browser.
//
// On the desktop this is freeglut, unchanged. In the browser (a build with
// Emscripten, whose GLUT runs on an HTML canvas with WebGL 2) two things differ,
// and both are bridged here so that the application reads the same everywhere:
//
//  - The browser's GLUT has no context version or profile requests: the canvas
//    always gets the one WebGL 2 context the build asks for. The two requests
//    of start-up are accepted and do nothing.
//  - The browser's GLUT hands the motion callback the pointer position of the
//    previous mouse event instead of the current one, so a drag would always lag
//    one event behind. The motion callback is therefore registered through a
//    relay that passes on the pointer position the library has just stored for
//    the current event.
//
// One thing the desktop has and the browser has not: a display whose GLX refuses
// the OpenGL 3.2 core-profile context (gpu/CoreContextCheck.h). In the browser the
// page itself says so when there is no WebGL 2, so the check does nothing there.
#ifndef TARNIK_PLATFORM_H
#define TARNIK_PLATFORM_H

#ifndef __EMSCRIPTEN__

#include <GL/freeglut.h>

#include "CoreContextCheck.h"

#else  // the browser

#include <GL/glut.h>
#include <emscripten.h>

#ifndef GLUT_CORE_PROFILE
#define GLUT_CORE_PROFILE 0x0001
#endif

inline void glutInitContextVersion(int /*major*/, int /*minor*/) {}
inline void glutInitContextProfile(int /*profile*/) {}

namespace Kovra {
inline void reportRefusedCoreContext() {}
}  // namespace Kovra

namespace Platform {

inline void (*motionCallback)(int x, int y) = nullptr;

// Called by the library for each mouse movement with a button held, after it
// has stored the event's position (in canvas pixels) in Browser.mouseX and Y.
inline void motionRelay(int /*previousX*/, int /*previousY*/) {
    const int x = EM_ASM_INT({ return Browser.mouseX; });
    const int y = EM_ASM_INT({ return Browser.mouseY; });
    motionCallback(x, y);
}

inline void registerMotion(void (*callback)(int x, int y)) {
    motionCallback = callback;
    glutMotionFunc(callback != nullptr ? motionRelay : nullptr);
}

}  // namespace Platform

#define glutMotionFunc(callback) Platform::registerMotion(callback)

#endif  // __EMSCRIPTEN__

#endif  // TARNIK_PLATFORM_H
