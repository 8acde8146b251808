// OutsideWindow.cpp: the outside view on the desktop, a second window beside the
// program's (tarnik_outside and tarnik_start_outside).
//
// It is linked next to the unchanged application module, which is compiled with
// TARNIK_OBSERVED: display() then calls observeView() below each frame (App.h). The
// window is opened when the module starts its event loop (seen through the GL recorder,
// GlRecorder.h) and draws in the program's own GL context, so that it has the program's
// shader program and vertex arrays. After each frame of the program it draws the program's
// camera as that frame left it (OutsideView.h), from its own camera (OutsideCamera.h):
//     left drag   orbit        middle drag or wheel   zoom
//     r           the start view again                q, Q, Escape   quit
// Nothing done in this window reaches the program's callbacks or its camera.
//
// With TARNIK_OUTSIDE_REPORT naming a file, each frame of the window appends one line to
// it, written at once before the frame is shown:
//     outside-view frame N eye X Y Z W rotation R00 R01 ... R33 fovy F aspect A zNear Z
//       d D t T outside eye X Y Z target X Y Z fovy F aspect A near N far F
// (on one line): the program's camera it drew and its own camera, numbers as "%.9g".
#include "App.h"
#include "GlRecorder.h"
#include "OutsideView.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const char* const Title = "Tarnik: outside view";
const int Gap = 8;  // pixels between the two windows

int window = 0;  // the outside window, once open
int width = 0, height = 0;
OutsideCamera outside;
SeenCamera seen;       // the program's camera as its last frame drew it
bool started = false;  // the program has drawn a frame, and outside was fitted to it
enum Drag { NoDrag, Orbit, Zoom } drag = NoDrag;
int lastX = 0, lastY = 0;
int report = -1;  // the report file, or -1
int frame = 0;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void say() {
    if (report < 0)
        return;
    std::string line = "outside-view frame " + std::to_string(++frame) + " eye";
    for (int i = 0; i < 4; ++i)
        line += " " + number(seen.eye[i]);
    line += " rotation";
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            line += " " + number(seen.viewRotation[row][column]);
    line += " fovy " + number(seen.fovy) + " aspect " + number(seen.aspect) + " zNear " +
            number(seen.zNear) + " d " + number(seen.d) + " t " + std::to_string(seen.t);
    const vec4 position = outside.position(), target = outside.target();
    line += " outside eye " + number(position.x) + " " + number(position.y) + " " +
            number(position.z) + " target " + number(target.x) + " " + number(target.y) + " " +
            number(target.z) + " fovy " + number(OutsideCamera::Fovy) + " aspect " +
            number(outside.windowAspect()) + " near " + number(outside.nearPlane()) + " far " +
            number(outside.farPlane()) + "\n";
    [[maybe_unused]] const ssize_t written = write(report, line.data(), line.size());
}

void outsideDisplay() {
    // Before the program's first frame: its camera as init() left it.
    if (!started) {
        seen = SeenCamera::ofProgram();
        outside.reset(seen, outside.windowAspect());
    }
    outside.follow(seen);
    // The context is the program's: its viewport is given back as the program set it.
    GLint programViewport[4];
    glGetIntegerv(GL_VIEWPORT, programViewport);
    glViewport(0, 0, width, height);
    drawOutsideView(outside, seen);
    say();
    glutSwapBuffers();
    glViewport(programViewport[0], programViewport[1], programViewport[2], programViewport[3]);
}

void outsideReshape(int w, int h) {
    width = w;
    height = h;
    if (h > 0)
        outside.setAspect(GLfloat(w) / GLfloat(h));
}

void outsideKeyboard(unsigned char key, int /*x*/, int /*y*/) {
    switch (key) {
        case 'q':
        case 'Q':
        case 27:  // Escape
            exit(EXIT_SUCCESS);
        case 'r':
            outside.reset(seen, outside.windowAspect());
            glutPostRedisplay();
            break;
        default:
            break;
    }
}

void outsideMouse(int button, int state, int x, int y) {
    if (state != GLUT_DOWN) {
        drag = NoDrag;
        return;
    }
    switch (button) {
        case GLUT_LEFT_BUTTON:
            drag = Orbit;
            break;
        case GLUT_MIDDLE_BUTTON:
            drag = Zoom;
            break;
        case 3:  // the wheel turned away from the user: closer
        case 4:
            outside.wheel(button == 3 ? 1 : -1);
            glutPostRedisplay();
            return;
        default:
            drag = NoDrag;
            return;
    }
    lastX = x;
    lastY = y;
}

void outsideMotion(int x, int y) {
    if (drag == Orbit)
        outside.orbit(x - lastX, y - lastY);
    else if (drag == Zoom)
        outside.zoom(y - lastY);
    else
        return;
    lastX = x;
    lastY = y;
    glutPostRedisplay();
}

// Beside the program's window, as large, sharing its GL context.
void openWindow() {
    const int programWindow = glutGetWindow();
    const int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    glutInitWindowSize(w, h);
    // A window the window system is to place is at (-1, -1) until shown.
    const int x = std::max(0, glutGet(GLUT_WINDOW_X)), y = std::max(0, glutGet(GLUT_WINDOW_Y));
    glutInitWindowPosition(x + w + Gap, y);
    glutSetOption(GLUT_RENDERING_CONTEXT, GLUT_USE_CURRENT_CONTEXT);
    window = glutCreateWindow(Title);
    glutSetOption(GLUT_RENDERING_CONTEXT, GLUT_CREATE_NEW_CONTEXT);
    outsideReshape(w, h);
    glutDisplayFunc(outsideDisplay);
    glutReshapeFunc(outsideReshape);
    glutKeyboardFunc(outsideKeyboard);
    glutMouseFunc(outsideMouse);
    glutMotionFunc(outsideMotion);
    glutSetWindow(programWindow);
}

void onCall(const RecordedCall& call) {
    if (call.kind == RecordedCall::MainLoop && window == 0)
        openWindow();
}

// Made before main runs, so that it sees the module's glutMainLoop; keeps no calls.
struct Watch {
    GlRecorder recorder;
    Watch() {
        if (const char* path = std::getenv("TARNIK_OUTSIDE_REPORT"))
            report = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        recorder.keep = false;
        recorder.onCall = onCall;
    }
} watch;

}  // namespace

// Each frame of the program: its camera as it is now, shown in the next outside frame.
void observeView(const mat4& /*view*/) {
    seen = SeenCamera::ofProgram();
    if (!started) {
        outside.reset(seen, outside.windowAspect());
        started = true;
    }
    if (window != 0)
        glutPostWindowRedisplay(window);
}

// How far start-up has got is the exercise check's concern, not the outside view's.
void observeStartUp(StartUp) {}
