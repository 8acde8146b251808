// WireSteiner.cpp: the cell edges of the Steiner surface grid.
#include "WireSteiner.h"

#include "MeshBuffer.h"
#include "Outline.h"
#include "SteinerSurface.h"
#include "VertexArrays.h"

// Traces the outline of each grid cell as four separate line segments, all in one colour. It takes
// its steps and corners from the same helpers as the solid Steiner, so equal division counts give
// identical corner positions. createVAO uploads the arrays and must precede draw; a copy starts
// with vao 0 and needs its own upload.
WireSteiner::WireSteiner(int rDivisions, int tDivisions) : vao(0) {
    numVertices = 8 * rDivisions * tDivisions;
    points = newVertexArray(numVertices);
    colors = newVertexArray(numVertices);

    const float dr = steinerRadiusStep(rDivisions);
    const float dt = steinerAngleStep(tDivisions);

    int index = 0;
    for (int ri = 0; ri < rDivisions; ri++) {
        for (int ti = 0; ti < tDivisions; ti++) {
            SteinerCell c = steinerCell(ri, ti, dr, dt);

            // Each corner appears twice, as the end of one edge and the start of the next. In the
            // ring ri = 0, v3 and v0 are both the origin, so the edge v3-v0 has zero length there.
            const vec4 ends[8] = {c.v0, c.v1, c.v1, c.v2, c.v2, c.v3, c.v3, c.v0};
            for (const vec4& end : ends) {
                points[index] = end;
                colors[index] = black;
                index++;
            }
        }
    }
}

WireSteiner::WireSteiner(const WireSteiner& other)
    : vao(0), points(nullptr), colors(nullptr), numVertices(other.numVertices) {
    assignVertexArrays(other.numVertices, {{points, other.points}, {colors, other.colors}});
}

WireSteiner& WireSteiner::operator=(const WireSteiner& rhs) {
    // All arrays are replaced before the count, and all of them or none.
    assignVertexArrays(rhs.numVertices, {{points, rhs.points}, {colors, rhs.colors}});
    numVertices = rhs.numVertices;
    return *this;
}

WireSteiner::~WireSteiner() {
    deleteVertexArray(points);
    deleteVertexArray(colors);
}

void WireSteiner::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void WireSteiner::draw() { drawMesh(vao, GL_LINES, numVertices); }
