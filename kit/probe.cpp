// probe.cpp: lets the exercise checker set and read the camera of a running program.
//
// It is linked, next to the unchanged application module, into the probe builds of the
// programs (tarnik_probe, tarnik_start_probe, tarnik_submission_probe). The link wraps
// three functions the module calls (GNU ld's --wrap): the module's call of glutMainLoop()
// comes to __wrap_glutMainLoop() below, its glutSwapBuffers() to __wrap_glutSwapBuffers()
// and every glDrawArrays() to __wrap_glDrawArrays(); the library's own functions stay
// reachable as __real_...(). That gives the probe two moments:
//
// Before the first frame (glutMainLoop, after init): it sets the camera the case starts
// from, read from the environment variable TARNIK_PROBE_START, words and numbers:
//
//     eye X Y Z W  viewRotation M00 M01 ... M33  t N  calcUVN VPNX VPNY VPNZ VPNW VUPX ... VUPW
//
// each part optional, applied in that order; calcUVN calls the module's calcUVN with the
// two vectors, so that it is checked on start vectors of the check's choosing.
//
// At the end of every frame (just before the buffers are swapped): it writes one line to
// standard error with the camera the frame drew with and the view matrix it uploaded:
//
//     tarnik-probe frame 1 eye 0 20 30 1 viewRotation 1 0 0 0 ... 0 0 0 1 view 1 0 ... 1
//
// `frame` counts the swaps from 1; `eye` is x, y, z and w; `viewRotation` and `view` are
// their 16 entries row after row. The view is the first matrix the frame uploads to
// "model_view" after the marker's five draws (its cube, its outline and its three rods),
// or the word "none". Nine significant digits give back every float exactly; NaN and
// infinities are written as "nan", "inf" and "-inf".
//
// The view upload is seen by putting the probe's function in GLEW's pointer for
// glUniformMatrix4fv, which hands every call on to the driver unchanged.
#include "Kovra.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

// The application module's camera and its uniform location (app/main.cpp).
extern vec4 eye;
extern mat4 viewRotation;
extern int t;
extern GLuint model_view;
void calcUVN(vec4 VPN, vec4 VUP);

extern "C" void __real_glutSwapBuffers();
extern "C" void __real_glutMainLoop();
extern "C" void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);

namespace {

const int MarkerDraws = 5;

int frame = 0;
int draws = 0;          // glDrawArrays calls in this frame so far
bool haveView = false;  // the view upload of this frame has been seen
GLfloat view[16];       // its entries, row after row
PFNGLUNIFORMMATRIX4FVPROC driverUniformMatrix4fv = nullptr;

void GLAPIENTRY probeUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                      const GLfloat* value) {
    if (!haveView && draws >= MarkerDraws && location == GLint(model_view) && count >= 1) {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                view[4 * row + column] =
                    transpose ? value[4 * row + column] : value[4 * column + row];
        haveView = true;
    }
    driverUniformMatrix4fv(location, count, transpose, value);
}

void appendNumber(std::string& line, double value) {
    char text[32];
    if (std::isnan(value))
        std::snprintf(text, sizeof text, " nan");
    else if (std::isinf(value))
        std::snprintf(text, sizeof text, value > 0 ? " inf" : " -inf");
    else
        std::snprintf(text, sizeof text, " %.9g", value);
    line += text;
}

// Reads `count` numbers after a word of TARNIK_PROBE_START; strtod reads nan and inf too.
bool readNumbers(std::istringstream& in, float* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        std::string word;
        if (!(in >> word))
            return false;
        char* end = nullptr;
        numbers[i] = float(std::strtod(word.c_str(), &end));
        if (*end != '\0')
            return false;
    }
    return true;
}

[[noreturn]] void badStart(const std::string& text) {
    std::fprintf(stderr, "tarnik-probe: cannot read TARNIK_PROBE_START \"%s\"\n", text.c_str());
    std::exit(2);
}

void setStart(const std::string& text) {
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        float n[16];
        if (word == "eye" && readNumbers(in, n, 4)) {
            eye = vec4(n[0], n[1], n[2], n[3]);
        } else if (word == "viewRotation" && readNumbers(in, n, 16)) {
            for (int row = 0; row < 4; ++row)
                viewRotation[row] =
                    vec4(n[4 * row], n[4 * row + 1], n[4 * row + 2], n[4 * row + 3]);
        } else if (word == "t" && readNumbers(in, n, 1)) {
            t = int(n[0]);
        } else if (word == "calcUVN" && readNumbers(in, n, 8)) {
            calcUVN(vec4(n[0], n[1], n[2], n[3]), vec4(n[4], n[5], n[6], n[7]));
        } else {
            badStart(text);
        }
    }
}

}  // namespace

extern "C" void __wrap_glutMainLoop() {
    driverUniformMatrix4fv = __glewUniformMatrix4fv;
    __glewUniformMatrix4fv = probeUniformMatrix4fv;
    if (const char* start = std::getenv("TARNIK_PROBE_START"))
        setStart(start);
    __real_glutMainLoop();
}

extern "C" void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++draws;
    __real_glDrawArrays(mode, first, count);
}

extern "C" void __wrap_glutSwapBuffers() {
    std::string line = "tarnik-probe frame " + std::to_string(++frame) + " eye";
    for (int i = 0; i < 4; ++i)
        appendNumber(line, eye[i]);
    line += " viewRotation";
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            appendNumber(line, viewRotation[row][column]);
    line += " view";
    if (haveView) {
        for (GLfloat value : view)
            appendNumber(line, value);
    } else {
        line += " none";
    }
    line += "\n";
    // Written in one piece before the swap, so the line is there by the time anyone sees
    // the frame on the screen.
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    draws = 0;
    haveView = false;

    __real_glutSwapBuffers();
}
