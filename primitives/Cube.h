// Cube.h: the solid unit cube, edge 1, centred on the origin.
//
// Corner numbering (front face z = +0.5, back face z = -0.5):
//
//          5 -------- 6
//         /|         /|        y
//        1 -------- 2 |        |
//        | 4 -------|-7        +-- x
//        |/         |/        /
//        0 -------- 3        z
//
// Each of the six faces is two triangles (a, b, c) and (a, c, d) in one flat
// colour, wound counter-clockwise seen from outside:
//     numVertices = 6 faces * 2 triangles * 3 vertices = 36, drawn as GL_TRIANGLES.
#ifndef CUBE_H
#define CUBE_H

#include "Kovra.h"

class Cube {
public:
    GLint vao;
    vec4 points[36];
    vec4 colors[36];
    vec4 normals[36];
    int numVertices;

    Cube();
    Cube(const Cube& other);
    Cube& operator=(const Cube& rhs);
    virtual ~Cube();

    void createVAO(GLint _vao, GLint program);
    void draw();

private:
    // Building tables, used only by the constructor (zero in a copy).
    vec4 vertices[8];
    vec4 vertex_colors[8];
    vec4 face_normals[6];
    int Index;

    void quad(int a, int b, int c, int d, int col, int norm);
    void colorcube();
};

#endif  // CUBE_H
