// GlContext.cpp
#include "GlContext.h"

#include "GlWindow.h"
#include "InitShader.h"
#include "VirtualDisplay.h"

#include <GL/freeglut.h>

#include <unistd.h>

GlContext& GlContext::get() {
    static GlContext context;
    return context;
}

GlContext::GlContext() : display_(new VirtualDisplay()) {
    openGlWindow("gpu-test", 64, 64);
    drainErrors();

    // InitShader reads the shaders from the working directory: the build
    // folder, where the build puts them. The tests stay there.
    if (chdir(TARNIK_BUILD_DIR) == 0) {
        program_ = InitShader("vertex.glsl", "fragment.glsl");
    }
}

// Static objects end in reverse order of construction, so this runs before
// freeglut's own exit handler (installed by glutInit, inside the constructor).
// Close freeglut's connection here, while the X server still runs: after the
// display is stopped, freeglut would find the connection broken and end the
// process with status 1.
GlContext::~GlContext() { glutExit(); }

GLenum GlContext::drainErrors() {
    GLenum first = GL_NO_ERROR;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (first == GL_NO_ERROR) {
            first = e;
        }
    }
    return first;
}

GLint newVertexArrayName() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return GLint(name);
}
