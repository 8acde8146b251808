// Disk.cpp: the triangle fan of the disk.
#include "Disk.h"

#include "MeshBuffer.h"
#include "VertexArrays.h"

#include <cmath>

// Fills the vertex, colour and normal arrays on the CPU; nothing reaches OpenGL until createVAO
// stores the caller's vertex array name and uploads positions and colours. draw binds that stored
// name, so createVAO has to come first. Copies start with vao 0 and need their own createVAO call.
// Assignment replaces the arrays and the count but leaves vao and the uploaded buffer alone, so
// new vertices show only after another createVAO.
Disk::Disk(int slices, float radius) : vao(0) {
    numVertices = slices + 2;
    points = newVertexArray(numVertices);
    colors = newVertexArray(numVertices);
    normals = newVertexArray(numVertices);

    const vec4 magenta(1.0, 0.0, 1.0, 1.0);
    const vec4 violet(0.5, 0.0, 1.0, 1.0);
    const vec4 up(0.0, 1.0, 0.0, 0.0);
    const vec4 center(0.0, 0.0, 0.0, 1.0);

    const float dAngle = float(TwoPi / slices);

    int index = 0;
    points[index] = center;
    colors[index] = magenta;
    normals[index] = up;

    for (int i = 0; i < slices; i++) {
        index++;
        float theta = i * dAngle;
        points[index] = vec4(float(radius * std::cos(double(theta))), 0.0,
                             float(radius * std::sin(double(theta))), 1.0);
        // i counts rim points from 0 while index is already i + 1, so array slot 1 is magenta,
        // slot 2 violet.
        colors[index] = (i % 2 == 0) ? magenta : violet;
        normals[index] = up;
    }

    index++;
    // Needs slices >= 1, so that the loop has filled slot 1. With slices = 4 the rim takes slots 1
    // to 4 and this copy slot 5, the last of 6.
    points[index] = points[1];  // close the fan on the first rim point
    colors[index] = violet;
    normals[index] = up;
}

Disk::Disk(const Disk& other)
    : vao(0), points(nullptr), colors(nullptr), normals(nullptr), numVertices(other.numVertices) {
    assignVertexArrays(other.numVertices,
                       {{points, other.points}, {colors, other.colors}, {normals, other.normals}});
}

Disk& Disk::operator=(const Disk& rhs) {
    // All arrays are replaced before the count, and all of them or none.
    assignVertexArrays(rhs.numVertices,
                       {{points, rhs.points}, {colors, rhs.colors}, {normals, rhs.normals}});
    numVertices = rhs.numVertices;
    return *this;
}

Disk::~Disk() {
    deleteVertexArray(points);
    deleteVertexArray(colors);
    deleteVertexArray(normals);
}

void Disk::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void Disk::draw() { drawMesh(vao, GL_TRIANGLE_FAN, numVertices); }
