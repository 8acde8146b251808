// TarnikWindow.h: tarnik's window and scene for the benchmarks that time its frames
// (FrameBench.cpp, OutsideBench.cpp), opened as tarnik's main() opens them, under the
// current X display.
#pragma once

#include "App.h"
#include "GlWindow.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

// Opens the window and builds the scene the way tarnik's main() does, then lets GLUT
// handle the first events (the window's mapping, reshape and first frame) without
// entering its loop.
inline void openTarnikWindow() {
    openGlWindow("Tarnik", 512, 512);

    init();
    glutDisplayFunc(display);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    glutReshapeFunc(reshape);
    for (int i = 0; i < 50; ++i) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

// A left drag in the window that goes one pixel right and back, over and over: each step
// tumbles the view by half a degree and asks for a frame.
struct Drag {
    int x = 256;
    void start() { mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, 256); }
    void step() {
        x = (x == 256) ? 257 : 256;
        motion(x, 256);
    }
};

// Runs f with standard output sent to /dev/null: init() prints the controls, and standard
// output is where the table goes.
template <typename F>
void withoutStdout(F f) {
    std::fflush(stdout);
    int saved = dup(1);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    close(devNull);
    f();
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}
