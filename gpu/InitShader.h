// InitShader.h: build the one shader program of the application.
#ifndef KOVRA_INITSHADER_H
#define KOVRA_INITSHADER_H

#include "Kovra.h"

namespace Kovra {

// Reads the two GLSL files, compiles and links them, makes the program
// current and returns its name. Needs a current OpenGL context with its
// entry points loaded (glewInit). Does not return on failure: a file that
// cannot be read, a stage that does not compile or a program that does not
// link is reported on standard error and ends the process with status 1.
//
// What the files must provide: the attributes "vPosition" and "vColor"
// (vec4 each) and the uniforms "model_view", "projection" (mat4) and
// "model_color" (vec4), written for an OpenGL 3.2 core-profile context.
GLuint InitShader(const char* vShaderFile, const char* fShaderFile);

}  // namespace Kovra

#endif  // KOVRA_INITSHADER_H
