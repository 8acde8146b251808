// Platform.h: the few things the application does differently on the desktop
// and in the browser, behind one interface.
//
// The application is written against GLUT and GLEW alone. What depends on where
// it runs is declared here and defined for the desktop, by app/platform/desktop.cpp
// (freeglut) with app/platform/x11.cpp (Linux) or app/platform/windows.cpp, and for
// the browser, by app/platform/browser.cpp (Emscripten's GLUT on an HTML canvas with
// WebGL 2). A build links the desktop's or the browser's.
#ifndef TARNIK_PLATFORM_H
#define TARNIK_PLATFORM_H

// The standard GLUT interface, which freeglut installs everywhere and Emscripten has
// too. (<GL/glut.h>, which only includes it, is missing where freeglut is installed
// from its own sources on Windows.)
#include <GL/freeglut_std.h>

namespace Platform {

// First thing in main, before anything opens a file or a connection: every
// closed standard stream is opened on /dev/null. A program started with one
// closed (`tarnik >&-`) would otherwise hand that descriptor to the next file or
// connection it opens, and the controls text would go into the X connection or
// into a cache file of the driver. (Windows keeps a closed standard stream's
// descriptor for it, so there nothing is opened.)
void openClosedStandardStreams();

// Before glutInit: a display that refuses the OpenGL 3.2 core-profile context
// ends the program with one line on standard error, such as
//
//     Tarnik needs an OpenGL 3.2 core-profile context; this display offers OpenGL 3.1
//     (Mesa 22.3.6).
//
// and status 1, instead of an X error and a protocol dump. On Windows freeglut
// says so itself, in one line and with status 1. In the browser the page itself
// says so when there is no WebGL 2.
void reportRefusedCoreContext();

// Between glutInitWindowSize and glutCreateWindow: asks for an OpenGL
// major.minor core-profile context. In the browser the canvas always gets the
// one WebGL 2 context the build asks for, so there is nothing to ask.
void requestCoreProfile(int major, int minor);

// glutMotionFunc: `callback` gets the pointer position of each movement with a
// button held. The browser's GLUT hands over the position of the previous mouse
// event instead of the current one, so there the callback is reached through a
// relay that passes on the current position.
void motionFunc(void (*callback)(int x, int y));

// glutDisplayFunc and glutReshapeFunc. On the desktop a window can be made
// larger than the driver can draw (the X server takes any size another client
// asks for, up to 65535 x 65535), and drawing into such a window crashes inside
// the driver. There a window larger than the largest viewport or renderbuffer
// the context reports is shrunk back to that size, and no frame is drawn until
// it is. Every other size reaches the callbacks as it is.
void displayFunc(void (*callback)());
void reshapeFunc(void (*callback)(int width, int height));

// After the callbacks: `callback` makes the program's GL objects and state anew
// in a new context. A browser may take a page's WebGL context away (a graphics
// driver reset, too many pages with WebGL) and give a new, empty one back; there
// the callback runs when it does, and the window is then reshaped to its size
// and drawn again, with the camera and the car as they were. A desktop context
// is never taken away: there it is never called.
void contextRestoredFunc(void (*callback)());

}  // namespace Platform

#endif  // TARNIK_PLATFORM_H
