// Cube.cpp: the 36 vertices of the solid unit cube.
#include "Cube.h"

#include "MeshBuffer.h"

#include <algorithm>

Cube::Cube() : vao(0), numVertices(0), Index(0) {
    vertices[0] = vec4(-0.5, -0.5, 0.5, 1.0);
    vertices[1] = vec4(-0.5, 0.5, 0.5, 1.0);
    vertices[2] = vec4(0.5, 0.5, 0.5, 1.0);
    vertices[3] = vec4(0.5, -0.5, 0.5, 1.0);
    vertices[4] = vec4(-0.5, -0.5, -0.5, 1.0);
    vertices[5] = vec4(-0.5, 0.5, -0.5, 1.0);
    vertices[6] = vec4(0.5, 0.5, -0.5, 1.0);
    vertices[7] = vec4(0.5, -0.5, -0.5, 1.0);

    vertex_colors[0] = vec4(0.0, 0.0, 0.0, 1.0);  // black (unused)
    vertex_colors[1] = vec4(1.0, 0.0, 0.0, 1.0);  // red
    vertex_colors[2] = vec4(1.0, 1.0, 0.0, 1.0);  // yellow
    vertex_colors[3] = vec4(0.0, 1.0, 0.0, 1.0);  // green
    vertex_colors[4] = vec4(0.0, 0.0, 1.0, 1.0);  // blue
    vertex_colors[5] = vec4(1.0, 0.0, 1.0, 1.0);  // magenta
    vertex_colors[6] = vec4(1.0, 1.0, 1.0, 1.0);  // white
    vertex_colors[7] = vec4(0.0, 1.0, 1.0, 1.0);  // cyan (unused)

    face_normals[0] = vec4(1.0, 0.0, 0.0, 0.0);
    face_normals[1] = vec4(-1.0, 0.0, 0.0, 0.0);
    face_normals[2] = vec4(0.0, 1.0, 0.0, 0.0);
    face_normals[3] = vec4(0.0, -1.0, 0.0, 0.0);
    face_normals[4] = vec4(0.0, 0.0, 1.0, 0.0);
    face_normals[5] = vec4(0.0, 0.0, -1.0, 0.0);

    colorcube();
}

// A copy gets the vertex data but not the building tables, and no vertex
// array object: it needs its own createVAO before it is drawn.
Cube::Cube(const Cube& other) : vao(0), numVertices(other.numVertices), Index(0) {
    std::copy(other.points, other.points + 36, points);
    std::copy(other.colors, other.colors + 36, colors);
    std::copy(other.normals, other.normals + 36, normals);
}

// Copies the vertex data and keeps this cube's own vertex array object.
Cube& Cube::operator=(const Cube& rhs) {
    std::copy(rhs.points, rhs.points + 36, points);
    std::copy(rhs.colors, rhs.colors + 36, colors);
    std::copy(rhs.normals, rhs.normals + 36, normals);
    numVertices = rhs.numVertices;
    return *this;
}

Cube::~Cube() {}

void Cube::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void Cube::draw() { drawMesh(vao, GL_TRIANGLES, numVertices); }

// One face: the triangles (a, b, c) and (a, c, d), all six vertices in the
// colour `col` with the normal `norm`.
void Cube::quad(int a, int b, int c, int d, int col, int norm) {
    const int corners[6] = {a, b, c, a, c, d};
    for (int corner : corners) {
        colors[Index] = vertex_colors[col];
        points[Index] = vertices[corner];
        normals[Index] = face_normals[norm];
        Index++;
    }
}

void Cube::colorcube() {
    quad(1, 0, 3, 2, 2, 4);  // z = +0.5, yellow
    quad(2, 3, 7, 6, 1, 0);  // x = +0.5, red
    quad(3, 0, 4, 7, 3, 3);  // y = -0.5, green
    quad(6, 5, 1, 2, 4, 2);  // y = +0.5, blue
    quad(4, 5, 6, 7, 5, 5);  // z = -0.5, magenta
    quad(5, 4, 0, 1, 6, 1);  // x = -0.5, white
    numVertices = Index;
}
