// Disk.h: the filled circle of the given radius in the plane y = 0.
//
// One GL_TRIANGLE_FAN around the centre:
//
//     0 = centre, 1 .. slices = rim points at angles 0, dAngle, 2 dAngle, ...
//     slices + 1 = a copy of rim point 1, so the last wedge closes exactly.
//     numVertices = slices + 2, giving `slices` triangles.
//
// Angle 0 is on +x and angles grow towards +z. The centre is magenta, the
// rim points alternate magenta and violet, the closing copy is violet.
// Every normal is +y, (0, 1, 0, 0); the normals stay on the CPU.
#ifndef DISK_H
#define DISK_H

#include "Kovra.h"

class Disk {
public:
    GLint vao;
    vec4* points;
    vec4* colors;
    vec4* normals;
    int numVertices;

    Disk(int slices, float radius);
    Disk(const Disk& other);
    Disk& operator=(const Disk& rhs);
    virtual ~Disk();

    void createVAO(GLint _vao, GLint program);
    void draw();
};

#endif  // DISK_H
