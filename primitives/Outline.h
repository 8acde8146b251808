// Outline.h: what the wire outlines share: their colour and how far they
// stand off their solids.
//
// The shape library draws every solid with its wire twin over it, under the
// same model-view matrix (Shapes.h). A line that lay exactly on a face would
// have the face's depth, and the depth test would show it in some pixels and
// hide it in others, so the outline would flicker in and out of the face.
// The outlines of the cube, the cylinder and the disk therefore stand a
// little off their solids, by the offsets below. The Steiner grid lies on its
// surface.
#ifndef OUTLINE_H
#define OUTLINE_H

#include "Kovra.h"

// Opaque black, the colour of every outline vertex. Constant-initialised, so
// it holds its value before any outline is built during static start-up.
inline constexpr vec4 black(0.0, 0.0, 0.0, 1.0);

// The wire cube's corners sit at +-(0.5 + CubeOutlineOffset) = +-0.50001,
// just outside each face of the unit cube.
inline constexpr GLfloat CubeOutlineOffset = 0.00001f;

// Every point of the wire cylinder, and every rim point of the wire disk, is
// moved by RoundOutlineOffset along x and along z, after the scaling by the
// radius.
inline constexpr double RoundOutlineOffset = 0.001;

#endif  // OUTLINE_H
