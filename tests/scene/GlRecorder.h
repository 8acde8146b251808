// GlRecorder: the GL calls the scene library makes, recorded in order while
// each is passed on to the real driver.
//
// The library reaches OpenGL in two ways, and the recorder listens on both:
//   - every entry point above GL 1.1 is one of GLEW's function pointers
//     (glUniform4fv is a macro for __glewUniform4fv), so while a recorder
//     exists it puts its own functions into the pointers it watches and
//     gives the driver's back when it goes;
//   - glDrawArrays is a GL 1.1 function that libGL exports by name. This
//     test program defines its own glDrawArrays (GlRecorder.cpp); the linker
//     prefers it for every object of the program, the library's included,
//     and it passes each call on to libGL's.
//
//     GlRecorder recorder;                 // needs a current context
//     shapes.drawCube(vec4(1, 1, 1, 1));
//     recorder.calls()                     // uniform, bind, draw, bind, ...
//
// Values are kept exactly as passed. text() prints a call with floats in
// 9 significant digits, enough to tell any two floats apart.
#pragma once

#include "Kovra.h"

#include <string>
#include <vector>

struct RecordedCall {
    enum Kind { Uniform4fv, UniformMatrix4fv, GenVertexArrays, BindVertexArray, DrawArrays };
    explicit RecordedCall(Kind k) : kind(k) {}

    Kind kind;
    GLint location = -1;             // the uniform calls
    GLsizei count = 0;               // uniform calls: count; glDrawArrays: count
    GLboolean transpose = GL_FALSE;  // glUniformMatrix4fv
    std::vector<GLfloat> values;     // the uniform calls: count * 4 or count * 16 floats
    std::vector<GLuint> names;       // glGenVertexArrays: the new names; glBindVertexArray: one
    GLenum mode = 0;                 // glDrawArrays
    GLint first = 0;                 // glDrawArrays

    std::string text() const;
};

// The texts of the calls the tests expect, in the format of text().
std::string uniform4fvText(GLint location, const vec4& value);
std::string bindVertexArrayText(GLuint name);
std::string drawArraysText(GLenum mode, GLint first, GLsizei count);

class GlRecorder {
public:
    GlRecorder();   // starts recording; only one recorder at a time
    ~GlRecorder();  // stops and restores GLEW's pointers

    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    const std::vector<RecordedCall>& calls() const { return calls_; }
    std::vector<std::string> texts() const;

private:
    std::vector<RecordedCall> calls_;
};
