// WireSteiner.h: the black line grid over the Steiner surface.
//
// The same polar grid and corners as Steiner (see Steiner.h); each cell adds
// its four edges v0-v1, v1-v2, v2-v3, v3-v0 as GL_LINES pairs, so an edge
// shared by two cells is drawn twice. The lines lie on the surface itself.
//     numVertices = 8 * rDivisions * tDivisions.
#ifndef WIRESTEINER_H
#define WIRESTEINER_H

#include "Kovra.h"

class WireSteiner {
public:
    GLint vao;
    vec4* points;
    vec4* colors;
    int numVertices;

    WireSteiner(int rDivisions, int tDivisions);
    WireSteiner(const WireSteiner& other);
    WireSteiner& operator=(const WireSteiner& rhs);
    virtual ~WireSteiner();

    void createVAO(GLint _vao, GLint program);
    void draw();
};

#endif  // WIRESTEINER_H
