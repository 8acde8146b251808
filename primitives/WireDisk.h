// WireDisk.h: the black outline of the disk: the rim as a closed polygon,
// then one spoke from each rim point to the centre, as GL_LINES.
//
//     rim:    ring[i]-ring[i+1] for i = 0 .. slices-1 (the last wraps to 0)
//     spokes: ring[i]-centre    for i = 0 .. slices-1
//     numVertices = 4 * slices, giving 2 * slices segments.
//
// The rim points are shifted by (0.001, 0, 0.001) after the scaling by
// radius, as on the wire cylinder, so the wheel caps' rims show clearly
// (RoundOutlineOffset, Outline.h).
// The outline needs no normals, so `normals` stays null: it is never
// allocated, copied or freed.
#ifndef WIREDISK_H
#define WIREDISK_H

#include "Kovra.h"

class WireDisk {
public:
    GLint vao;
    vec4* points;
    vec4* colors;
    vec4* normals;  // always null
    int numVertices;

    WireDisk(int slices, float radius);
    WireDisk(const WireDisk& other);
    WireDisk& operator=(const WireDisk& rhs);
    virtual ~WireDisk();

    void createVAO(GLint _vao, GLint program);
    void draw();
};

#endif  // WIREDISK_H
