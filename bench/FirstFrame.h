// FirstFrame.h: tarnik's start-up and first frame, replayed from constants.
//
// The definitions are generated at build time by first_frame_dump (FirstFrameDump.cpp),
// which runs the application's own init() and display() and writes out every GL call they
// make, with its arguments. Needs a current GL context with its entry points loaded.
#pragma once

// Everything tarnik's init() does: builds the shader program and makes it current, looks
// up the uniforms, uploads the vertex data of every primitive, sets the colour, line width,
// depth test and clear colour.
void replayStartUp();

// Everything tarnik's first display() does, from glClear to glutSwapBuffers.
void replayFirstFrame();
