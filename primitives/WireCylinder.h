// WireCylinder.h: the black outline of the cylinder: both rims and one
// vertical edge per angular step, as GL_LINES.
//
// For each angle index i (j = i + 1, wrapping to 0 after the last):
//     top[i]-top[j], bottom[i]-bottom[j], top[i]-bottom[i]
//     numVertices = 6 * slices, giving 3 * slices segments.
// Every point is shifted by (0.001, 0, 0.001) from the solid wall, added
// after the scaling by radius, so the lines are not hidden inside the wall
// by the depth test (RoundOutlineOffset, Outline.h).
#ifndef WIRECYLINDER_H
#define WIRECYLINDER_H

#include "Kovra.h"

class WireCylinder {
public:
    GLint vao;
    vec4* points;
    vec4* colors;
    int numVertices;

    WireCylinder(int slices, float radius, float height);
    WireCylinder(const WireCylinder& other);
    WireCylinder& operator=(const WireCylinder& rhs);
    virtual ~WireCylinder();

    void createVAO(GLint _vao, GLint program);
    void draw();
};

#endif  // WIRECYLINDER_H
