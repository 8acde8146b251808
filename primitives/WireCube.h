// WireCube.h: the black edge outline of the unit cube.
//
// Same corner numbering as Cube, but the corners sit at +-0.50001 instead of
// +-0.5: the outline stands CubeOutlineOffset outside each face of the solid
// cube (Outline.h says why).
//
// Each face adds its four edges a-b, b-c, c-d, d-a as GL_LINES pairs, so
// every cube edge is drawn twice (once per face sharing it):
//     numVertices = 6 faces * 4 edges * 2 ends = 48.
#ifndef WIRECUBE_H
#define WIRECUBE_H

#include "Kovra.h"
#include "Outline.h"

class WireCube {
public:
    GLint vao;
    vec4 points[48];
    vec4 colors[48];
    int numVertices;

    WireCube();
    WireCube(const WireCube& other);
    WireCube& operator=(const WireCube& rhs);
    virtual ~WireCube();

    void createVAO(GLint _vao, GLint program);
    void draw();

private:
    vec4 vertices[8];  // the corners, used only by the constructor
    int Index;

    void quad(int a, int b, int c, int d);
};

#endif  // WIRECUBE_H
