// WireCube.cpp: the 48 line vertices of the cube outline.
#include "WireCube.h"

#include "MeshBuffer.h"

#include <algorithm>

WireCube::WireCube() : vao(0), numVertices(0), Index(0) {
    const GLfloat v = 0.5f + CubeOutlineOffset;  // half-size: 0.50001
    vertices[0] = vec4(-v, -v, v, 1.0);
    vertices[1] = vec4(-v, v, v, 1.0);
    vertices[2] = vec4(v, v, v, 1.0);
    vertices[3] = vec4(v, -v, v, 1.0);
    vertices[4] = vec4(-v, -v, -v, 1.0);
    vertices[5] = vec4(-v, v, -v, 1.0);
    vertices[6] = vec4(v, v, -v, 1.0);
    vertices[7] = vec4(v, -v, -v, 1.0);

    // The faces in the same order and with the same corners as Cube.
    quad(1, 0, 3, 2);  // z = +v
    quad(2, 3, 7, 6);  // x = +v
    quad(3, 0, 4, 7);  // y = -v
    quad(6, 5, 1, 2);  // y = +v
    quad(4, 5, 6, 7);  // z = -v
    quad(5, 4, 0, 1);  // x = -v
    numVertices = Index;
}

WireCube::WireCube(const WireCube& other) : vao(0), numVertices(other.numVertices), Index(0) {
    std::copy(other.points, other.points + 48, points);
    std::copy(other.colors, other.colors + 48, colors);
}

WireCube& WireCube::operator=(const WireCube& rhs) {
    std::copy(rhs.points, rhs.points + 48, points);
    std::copy(rhs.colors, rhs.colors + 48, colors);
    numVertices = rhs.numVertices;
    return *this;
}

WireCube::~WireCube() {}

void WireCube::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void WireCube::draw() { drawMesh(vao, GL_LINES, numVertices); }

// The outline of one face: a-b, b-c, c-d, d-a.
void WireCube::quad(int a, int b, int c, int d) {
    const int ends[8] = {a, b, b, c, c, d, d, a};
    for (int corner : ends) {
        colors[Index] = black;
        points[Index] = vertices[corner];
        Index++;
    }
}
