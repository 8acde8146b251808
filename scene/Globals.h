// Globals.h: the application's globals that the scene library draws with.
//
// They are defined in the application module (app/main.cpp), in this order:
// mvMatrixStack, shapes (then the car). model_view and model_color are the
// locations of the shader uniforms "model_view" and "model_color", looked
// up once after the shader program is built.
#ifndef GLOBALS_H
#define GLOBALS_H

#include "Kovra.h"
#include "MatrixStack.h"
#include "Shapes.h"

extern MatrixStack mvMatrixStack;
extern Shapes shapes;
extern GLuint model_view;
extern GLuint model_color;

#endif  // GLOBALS_H
