// WireDisk.cpp: the rim and spokes of the disk outline.
#include "WireDisk.h"

#include "MeshBuffer.h"
#include "Outline.h"
#include "VertexArrays.h"

#include <cmath>
#include <vector>

// Builds the shifted rim points in a temporary vector, then writes them out twice as line pairs,
// first joined to their neighbours and then to the centre. The finished arrays are uploaded by
// createVAO, which must run before draw. Copying and assignment handle points and colors only, and
// neither carries over the source's vao.
WireDisk::WireDisk(int slices, float radius) : vao(0), normals(nullptr) {
    numVertices = 4 * slices;
    points = newVertexArray(numVertices);
    colors = newVertexArray(numVertices);

    const vec4 center(0.0, 0.0, 0.0, 1.0);

    const float dAngle = float(TwoPi / slices);
    std::vector<vec4> vertices(slices);
    for (int i = 0; i < slices; i++) {
        float theta = i * dAngle;
        vertices[i] = vec4(float(radius * std::cos(double(theta)) + RoundOutlineOffset), 0.0,
                           float(radius * std::sin(double(theta)) + RoundOutlineOffset), 1.0);
    }

    // index runs on through both loops. With slices = 4 the rim fills slots 0 to 7 and the spokes
    // 8 to 15, which matches numVertices = 16.
    int index = 0;
    for (int i = 0; i < slices; i++) {  // the rim
        points[index] = vertices[i];
        // The increment sits on the colour line, so the position must be written first to land in
        // the same slot.
        colors[index++] = black;
        points[index] = vertices[(i + 1) % slices];
        colors[index++] = black;
    }
    for (int i = 0; i < slices; i++) {  // the spokes
        points[index] = vertices[i];
        colors[index++] = black;
        // The centre is not shifted, so a spoke runs from an offset rim point to the exact origin.
        points[index] = center;
        colors[index++] = black;
    }
}

WireDisk::WireDisk(const WireDisk& other)
    : vao(0), points(nullptr), colors(nullptr), normals(nullptr), numVertices(other.numVertices) {
    assignVertexArrays(other.numVertices, {{points, other.points}, {colors, other.colors}});
}

WireDisk& WireDisk::operator=(const WireDisk& rhs) {
    // All arrays are replaced before the count, and all of them or none.
    assignVertexArrays(rhs.numVertices, {{points, rhs.points}, {colors, rhs.colors}});
    numVertices = rhs.numVertices;
    return *this;
}

WireDisk::~WireDisk() {
    deleteVertexArray(points);
    deleteVertexArray(colors);
}

void WireDisk::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void WireDisk::draw() { drawMesh(vao, GL_LINES, numVertices); }
