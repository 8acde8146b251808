// Cylinder.h: the open tube around the y axis, from y = -height/2 to +height/2.
//
// One GL_TRIANGLE_STRIP zig-zags between the top and the bottom rim:
//
//     top:     0     2     4    ...   2*slices      (2*slices repeats 0)
//              | \   | \   |             |
//     bottom:  1     3     5    ...   2*slices+1    (2*slices+1 repeats 1)
//
// Angle 0 is on +x and angles grow towards +z. The last pair repeats the
// positions of the first pair exactly (angle index slices mod slices = 0),
// so the wall closes without a crack from a recomputed angle of 2 pi.
//     numVertices = 2 * (slices + 1), giving 2 * slices triangles.
// Top vertices alternate yellow and blue, bottom ones are red. The normals
// are the outward radial directions, stored with w = 1; they stay on the CPU.
// There are no end caps: the wheels close the tube with two disks.
#ifndef CYLINDER_H
#define CYLINDER_H

#include "Kovra.h"

class Cylinder {
public:
    GLint vao;
    vec4* points;
    vec4* colors;
    vec4* normals;
    int numVertices;

    Cylinder(int slices, float radius, float height);
    Cylinder(const Cylinder& other);
    Cylinder& operator=(const Cylinder& rhs);
    virtual ~Cylinder();

    void createVAO(GLint _vao, GLint program);
    void draw();
};

#endif  // CYLINDER_H
