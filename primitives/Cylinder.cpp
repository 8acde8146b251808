// Cylinder.cpp: the triangle strip of the tube's wall.
#include "Cylinder.h"

#include "MeshBuffer.h"
#include "VertexArrays.h"

#include <cmath>

// Builds the wall as pairs of a top and a bottom vertex, one pair per angle. slices must be at
// least 1, because the loop takes a remainder by it.
Cylinder::Cylinder(int slices, float radius, float height) : vao(0) {
    // One pair more than there are slices, to close the ring: 8 slices give 18 vertices.
    numVertices = 2 * (slices + 1);
    points = newVertexArray(numVertices);
    colors = newVertexArray(numVertices);
    normals = newVertexArray(numVertices);

    const vec4 yellow(1.0, 1.0, 0.0, 1.0);
    const vec4 blue(0.0, 0.0, 1.0, 1.0);
    const vec4 red(1.0, 0.0, 0.0, 1.0);

    const float dAngle = float(TwoPi / slices);
    int index = 0;
    for (int i = 0; i <= slices; i++) {
        // With 8 slices, i = 8 gives 0 again, so the last pair matches the first exactly, with no
        // rounding gap at the seam.
        int im = i % slices;  // the last step reuses angle index 0
        float theta = im * dAngle;
        float c = float(radius * std::cos(double(theta)));
        float s = float(radius * std::sin(double(theta)));
        vec4 normal(normalize(vec3(c, 0.0, s)), 1.0);

        points[index] = vec4(c, height / 2, s, 1.0);
        // Top colours alternate by angle index; with an odd count such as 5, indices 4 and 0 are
        // neighbours and both yellow.
        colors[index] = (im % 2 == 0) ? yellow : blue;
        normals[index] = normal;
        index++;

        points[index] = vec4(c, -height / 2, s, 1.0);
        colors[index] = red;
        normals[index] = normal;
        index++;
    }
}

// The pointers start as null because the helper shared with assignment replaces whatever they
// hold. The copy has no vertex array object until its own createVAO.
Cylinder::Cylinder(const Cylinder& other)
    : vao(0), points(nullptr), colors(nullptr), normals(nullptr), numVertices(other.numVertices) {
    assignVertexArrays(other.numVertices,
                       {{points, other.points}, {colors, other.colors}, {normals, other.normals}});
}

Cylinder& Cylinder::operator=(const Cylinder& rhs) {
    // All arrays are replaced before the count, and all of them or none.
    assignVertexArrays(rhs.numVertices,
                       {{points, rhs.points}, {colors, rhs.colors}, {normals, rhs.normals}});
    numVertices = rhs.numVertices;
    return *this;
}

Cylinder::~Cylinder() {
    deleteVertexArray(points);
    deleteVertexArray(colors);
    deleteVertexArray(normals);
}

void Cylinder::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

// In a strip each vertex after the second adds a triangle, so 18 vertices give 16, two per slice.
void Cylinder::draw() { drawMesh(vao, GL_TRIANGLE_STRIP, numVertices); }
