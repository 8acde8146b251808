// Uniforms.h: handing the current model-view matrix and colour to the shader.
//
// Every drawing routine (the frame in app/main.cpp, the car, the shape
// library) uploads its model-view matrix to "model_view" and its colour to
// "model_color" before each draw, through these two; a primitive's draw()
// sets no uniform itself. Matrices go with the row-major convention of mat.h
// (transpose GL_TRUE).
#ifndef UNIFORMS_H
#define UNIFORMS_H

#include "Globals.h"
#include "Kovra.h"

inline void uploadModelView(const mat4& mv) { glUniformMatrix4fv(model_view, 1, GL_TRUE, mv); }

inline void uploadColor(const vec4& color) { glUniform4fv(model_color, 1, color); }

#endif  // UNIFORMS_H
