// Steiner.h: the solid Steiner (Roman) surface, see SteinerSurface.h for the map.
//
// The polar parameter grid has rDivisions steps in r and tDivisions steps in
// t. Each cell (ri, ti) with corners
//
//     v3 = S(r_ri, t_ti+1) ---- v2 = S(r_ri+1, t_ti+1)
//      |                          |
//     v0 = S(r_ri, t_ti)   ---- v1 = S(r_ri+1, t_ti)
//
// becomes the triangles (v0, v2, v1) and (v0, v3, v2), both in the cell's
// colour: yellow when ri + ti is even, red when odd (a checkerboard). Cells
// are laid out ring by ring from the centre, within a ring in increasing t.
//     numVertices = 6 * rDivisions * tDivisions, drawn as GL_TRIANGLES.
#ifndef STEINER_H
#define STEINER_H

#include "Kovra.h"

class Steiner {
public:
    GLint vao;
    vec4* points;
    vec4* colors;
    int numVertices;

    Steiner(int rDivisions, int tDivisions);
    Steiner(const Steiner& other);
    Steiner& operator=(const Steiner& rhs);
    virtual ~Steiner();

    void createVAO(GLint _vao, GLint program);
    void draw();
};

#endif  // STEINER_H
