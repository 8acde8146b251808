// desktop.cpp: the desktop platform (see Platform.h), freeglut with the window
// system's OpenGL, as far as it is the same on Linux (X11, GLX) and on Windows (WGL): the
// core-profile request, the callbacks and the window size the driver can draw. The
// standard streams and the report of a refused context differ between the two, and are
// in x11.cpp and windows.cpp beside this file.
// GLEW first, before any other GL header: it declares the GL 3 names
// (GL_MAX_RENDERBUFFER_SIZE).
#include <GL/glew.h>

#include "Platform.h"

#include <GL/freeglut.h>

#include <algorithm>

namespace Platform {

void requestCoreProfile(int major, int minor) {
    glutInitContextVersion(major, minor);
    glutInitContextProfile(GLUT_CORE_PROFILE);
}

void motionFunc(void (*callback)(int x, int y)) { glutMotionFunc(callback); }

namespace {

void (*displayCallback)() = nullptr;
void (*reshapeCallback)(int width, int height) = nullptr;
bool tooLarge = false;  // the window is larger than the driver can draw, until shrunk

// Every OpenGL 3 context can draw 1024 x 1024 (its smallest allowed largest
// renderbuffer); only a larger window makes the driver be asked, once.
const int SafeSide = 1024;

void largestSize(int& width, int& height) {
    static GLint viewport[2] = {0, 0};
    static GLint renderbuffer = 0;
    if (renderbuffer == 0) {
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
        renderbuffer = std::max(renderbuffer, GLint(SafeSide));
    }
    width = std::max(SafeSide, std::min(viewport[0], renderbuffer));
    height = std::max(SafeSide, std::min(viewport[1], renderbuffer));
}

void displayRelay() {
    if (!tooLarge)
        displayCallback();
}

void reshapeRelay(int width, int height) {
    tooLarge = false;
    if (width > SafeSide || height > SafeSide) {
        int largestWidth = 0, largestHeight = 0;
        largestSize(largestWidth, largestHeight);
        if (width > largestWidth || height > largestHeight) {
            tooLarge = true;
            glutReshapeWindow(std::min(width, largestWidth), std::min(height, largestHeight));
            return;
        }
    }
    reshapeCallback(width, height);
}

}  // namespace

void displayFunc(void (*callback)()) {
    displayCallback = callback;
    glutDisplayFunc(displayRelay);
}

void reshapeFunc(void (*callback)(int width, int height)) {
    reshapeCallback = callback;
    glutReshapeFunc(reshapeRelay);
}

// A desktop context stays the program's until it ends.
void contextRestoredFunc(void (* /*callback*/)()) {}

}  // namespace Platform
