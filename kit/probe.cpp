// probe.cpp: lets the exercise checker set and read the camera of a running program.
//
// It is linked, next to the unchanged application module, into the probe builds of the
// programs (tarnik_probe, tarnik_start_probe, tarnik_submission_probe). The link wraps
// three functions the module calls (GNU ld's --wrap): the module's call of glutMainLoop()
// comes to __wrap_glutMainLoop() below, its glutSwapBuffers() to __wrap_glutSwapBuffers()
// and every glDrawArrays() to __wrap_glDrawArrays(); the library's own functions stay
// reachable as __real_...(). That gives the probe two moments:
//
// Before the first frame (glutMainLoop, after init) it sets the camera the case starts
// from, read from TARNIK_PROBE_START; at the end of every frame (just before the buffers
// are swapped) it writes one line to standard error with the camera the frame drew with
// and the view matrix it uploaded. Both texts are those of Camera.h. The view is the first
// matrix the frame uploads to "model_view" after the marker's five draws (its cube, its
// outline and its three rods).
//
// The view upload is seen by putting the probe's function in GLEW's pointer for
// glUniformMatrix4fv, which hands every call on to the driver unchanged.
#include "Camera.h"
#include "Kovra.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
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

[[noreturn]] void badStart(const std::string& text) {
    std::fprintf(stderr, "tarnik-probe: cannot read %s \"%s\"\n", ProbeStartVariable, text.c_str());
    std::exit(2);
}

vec4 vector(const double* n) { return vec4(float(n[0]), float(n[1]), float(n[2]), float(n[3])); }

void setStart(const std::string& text) {
    ProbeStart start;
    if (!ProbeStart::parse(text, start))
        badStart(text);
    if (start.haveEye)
        eye = vector(start.eye.data());
    if (start.haveRotation)
        for (int row = 0; row < 4; ++row)
            viewRotation[row] = vector(start.rotation.data() + 4 * row);
    if (start.haveT)
        t = start.t;
    if (start.haveCalcUVN)
        calcUVN(vector(start.VPN.data()), vector(start.VUP.data()));
}

// The camera as the program holds it now, with the view of this frame.
CameraState cameraNow() {
    CameraState s;
    for (int i = 0; i < 4; ++i)
        s.eye[i] = eye[i];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            s.rotation[4 * row + column] = viewRotation[row][column];
    s.haveView = haveView;
    for (int i = 0; i < 16; ++i)
        s.view[i] = view[i];
    return s;
}

}  // namespace

extern "C" void __wrap_glutMainLoop() {
    driverUniformMatrix4fv = __glewUniformMatrix4fv;
    __glewUniformMatrix4fv = probeUniformMatrix4fv;
    if (const char* start = std::getenv(ProbeStartVariable))
        setStart(start);
    __real_glutMainLoop();
}

extern "C" void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++draws;
    __real_glDrawArrays(mode, first, count);
}

extern "C" void __wrap_glutSwapBuffers() {
    // Written in one piece before the swap, so the line is there by the time anyone sees
    // the frame on the screen.
    std::fputs((probeLine(++frame, cameraNow()) + "\n").c_str(), stderr);
    std::fflush(stderr);
    draws = 0;
    haveView = false;

    __real_glutSwapBuffers();
}
