// Kovra.h: the umbrella header of the vector and matrix algebra.
//
// Include this one header to get vec2, vec3, vec4, mat4, the transform
// builders and the constants below; see mat.h for the conventions
// (row-major storage, column vectors, angles in degrees, how matrices are
// uploaded). The using-directive at the end lets program code write vec4,
// mat4 and RotateX unqualified.
#ifndef KOVRA_H
#define KOVRA_H

#include <GL/glew.h>

namespace Kovra {

// pi / 180 rounded to single precision (bit pattern 0x3C8EFA35).
const GLfloat DegreesToRadians = GLfloat(3.14159265358979323846 / 180.0);

// 2 pi, one full turn in radians, in double precision: the round meshes
// divide it into their angle steps.
const double TwoPi = 6.283185307179586;

// 1.0e-7 rounded to single precision (bit pattern 0x33D6BF95). Kept for code
// that wants to guard a division; no operation of the algebra consults it.
const GLfloat DivideByZeroTolerance = GLfloat(1.0e-7);

}  // namespace Kovra

#include "vec.h"
#include "mat.h"

using namespace Kovra;

#endif  // KOVRA_H
