// WireCylinder.cpp: the line segments of the cylinder outline.
#include "WireCylinder.h"

#include "MeshBuffer.h"
#include "Outline.h"
#include "VertexArrays.h"

#include <cmath>
#include <vector>

// Computes each rim point once into temporary vectors, then expands them into separate line
// segments, since GL_LINES takes two vertices per segment and shares none. createVAO must upload
// the result before draw can show it. Copy and assignment duplicate only the CPU arrays: a copy
// starts with vao 0, and an assigned object keeps its own vao and previously uploaded buffer.
WireCylinder::WireCylinder(int slices, float radius, float height) : vao(0) {
    numVertices = 6 * slices;
    points = newVertexArray(numVertices);
    colors = newVertexArray(numVertices);

    const float dAngle = float(TwoPi / slices);
    std::vector<vec4> verticesTop(slices);
    std::vector<vec4> verticesBot(slices);
    for (int i = 0; i < slices; i++) {
        float theta = i * dAngle;
        // The offset is added in double precision and the sum is rounded to float once. With
        // radius 0.5, index 0 gives x = 0.501 and z = 0.001.
        float x = float(radius * std::cos(double(theta)) + RoundOutlineOffset);
        float z = float(radius * std::sin(double(theta)) + RoundOutlineOffset);
        verticesTop[i] = vec4(x, height / 2, z, 1.0);
        verticesBot[i] = vec4(x, -height / 2, z, 1.0);
    }

    int index = 0;
    for (int i = 0; i < slices; i++) {
        // With slices = 4, i = 3 gives j = 0, so the last rim segment ends on the stored first
        // point and no angle near 2 pi is computed.
        int j = (i + 1) % slices;
        const vec4 ends[6] = {verticesTop[i], verticesTop[j],   // top rim
                              verticesBot[i], verticesBot[j],   // bottom rim
                              verticesTop[i], verticesBot[i]};  // vertical edge
        for (const vec4& end : ends) {
            points[index] = end;
            colors[index] = black;
            index++;
        }
    }
}

// The pointers start null because assignVertexArrays frees each target's old array, and delete[]
// on null does nothing.
WireCylinder::WireCylinder(const WireCylinder& other)
    : vao(0), points(nullptr), colors(nullptr), numVertices(other.numVertices) {
    assignVertexArrays(other.numVertices, {{points, other.points}, {colors, other.colors}});
}

WireCylinder& WireCylinder::operator=(const WireCylinder& rhs) {
    // All arrays are replaced before the count, and all of them or none.
    assignVertexArrays(rhs.numVertices, {{points, rhs.points}, {colors, rhs.colors}});
    numVertices = rhs.numVertices;
    return *this;
}

WireCylinder::~WireCylinder() {
    deleteVertexArray(points);
    deleteVertexArray(colors);
}

void WireCylinder::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void WireCylinder::draw() { drawMesh(vao, GL_LINES, numVertices); }
