// probe.cpp: lets the exercise checker read the camera straight from a running program.
//
// It is linked, next to the unchanged application module, into the probe builds of the
// two programs, tarnik_probe and tarnik_start_probe. Those are linked with
// -Wl,--wrap=glutSwapBuffers, which makes the application's every call of
// glutSwapBuffers() call __wrap_glutSwapBuffers() below instead, while the library's own
// function stays reachable as __real_glutSwapBuffers(). So at the end of every frame,
// just before the buffers are swapped, the program writes the camera it drew with to
// standard error, one line per frame:
//
//     tarnik-probe frame 1 eye 0 20 30 1 viewRotation 1 0 0 0 0 0.894427180 ... 0 0 0 1
//
// `frame` counts the swaps from 1; `eye` is x, y, z and w; `viewRotation` is its 16
// entries, row after row. Nine significant digits give back every float exactly.
//
// Reading the globals themselves, rather than the view matrix the frame uploads, is what
// lets a student's keySpecial or motion be checked while display does not yet show the
// camera, and calcUVN while nothing uses it yet.
#include "Kovra.h"

#include <cstdio>
#include <string>

// The application module's camera (app/main.cpp).
extern vec4 eye;
extern mat4 viewRotation;

extern "C" void __real_glutSwapBuffers();

namespace {

int frame = 0;

void appendNumber(std::string& line, float value)
{
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", double(value));
    line += text;
}

}  // namespace

extern "C" void __wrap_glutSwapBuffers()
{
    std::string line = "tarnik-probe frame " + std::to_string(++frame) + " eye";
    for (int i = 0; i < 4; ++i)
        appendNumber(line, eye[i]);
    line += " viewRotation";
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            appendNumber(line, viewRotation[row][column]);
    line += "\n";
    // Written in one piece before the swap, so the line is there by the time anyone sees
    // the frame on the screen.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);

    __real_glutSwapBuffers();
}
