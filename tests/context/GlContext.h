// GlContext: a real OpenGL 3.2 core-profile context for in-process GPU tests.
//
// Starts a private Xvfb, opens a small freeglut window with the context the
// application asks for, loads the entry points with GLEW and builds the
// application's own shader program from the build folder. One per test
// process: freeglut cannot be initialised twice.
//
//     TEST(CubeOnDisplay, UploadsItsVertices) {
//         GlContext& gl = GlContext::get();
//         Cube cube;
//         cube.createVAO(newVertexArrayName(), gl.program());
//         ...
#pragma once

#include "Kovra.h"

#include <memory>

class VirtualDisplay;

class GlContext {
public:
    // The context of this process, created on first use.
    static GlContext& get();

    GLuint program() const { return program_; }

    // Takes every pending GL error; returns the first (GL_NO_ERROR when none).
    static GLenum drainErrors();

private:
    GlContext();
    ~GlContext();
    std::unique_ptr<VirtualDisplay> display_;
    GLuint program_ = 0;
};

// A fresh vertex array object name from glGenVertexArrays.
GLint newVertexArrayName();
