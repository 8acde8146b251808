// CheckError.h: report pending OpenGL errors while developing.
//
// Write CheckError(); after a suspicious call: it prints every pending GL
// error as "[file:line] GL_..." on standard error and leaves none pending.
// With nothing pending it prints one line ending in GL_NO_ERROR.
// The functions have internal linkage: each module gets its own copy.
#ifndef KOVRA_CHECKERROR_H
#define KOVRA_CHECKERROR_H

#include <GL/glew.h>

#include <cstdio>

static inline const char* ErrorString(GLenum error) {
    switch (error) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_CONTEXT_LOST:
            return "GL_CONTEXT_LOST";
        default:
            return "unknown GL error";
    }
}

static inline void _CheckError(const char* file, int line) {
    GLenum error = glGetError();
    do {
        fprintf(stderr, "[%s:%d] %s\n", file, line, ErrorString(error));
        fflush(stderr);
        error = glGetError();
    } while (error != GL_NO_ERROR);
}

#define CheckError() _CheckError(__FILE__, __LINE__)

#endif  // KOVRA_CHECKERROR_H
