// Steiner.cpp: the checkered triangles of the Steiner surface.
#include "Steiner.h"

#include "MeshBuffer.h"
#include "SteinerSurface.h"
#include "VertexArrays.h"

// Walks the polar grid cell by cell and writes six vertices for each, using the grid steps and
// corners that SteinerSurface.h supplies. The arrays stay on the CPU until createVAO uploads them
// under the caller's vertex array name, which draw then binds. A copy gets its own arrays but vao
// 0, so it needs its own createVAO before it is drawn.
Steiner::Steiner(int rDivisions, int tDivisions) : vao(0) {
    numVertices = 6 * rDivisions * tDivisions;
    points = newVertexArray(numVertices);
    colors = newVertexArray(numVertices);

    const vec4 yellow(1.0, 1.0, 0.0, 1.0);
    const vec4 red(1.0, 0.0, 0.0, 1.0);
    const float dr = steinerRadiusStep(rDivisions);
    const float dt = steinerAngleStep(tDivisions);

    int index = 0;
    for (int ri = 0; ri < rDivisions; ri++) {
        for (int ti = 0; ti < tDivisions; ti++) {
            SteinerCell c = steinerCell(ri, ti, dr, dt);
            // The parity alternates along both grid directions. With an odd tDivisions such as 5,
            // cells ti = 0 and ti = 4 meet at the seam with equal colours.
            vec4 color = ((ri + ti) % 2 == 0) ? yellow : red;

            // Both triangles share the diagonal v0-v2. In the innermost ring r is 0, so v0 and v3
            // coincide at the origin and the second triangle has no area.
            const vec4 corners[6] = {c.v0, c.v2, c.v1, c.v0, c.v3, c.v2};
            for (const vec4& corner : corners) {
                points[index] = corner;
                colors[index] = color;
                index++;
            }
        }
    }
}

Steiner::Steiner(const Steiner& other)
    : vao(0), points(nullptr), colors(nullptr), numVertices(other.numVertices) {
    assignVertexArrays(other.numVertices, {{points, other.points}, {colors, other.colors}});
}

Steiner& Steiner::operator=(const Steiner& rhs) {
    // All arrays are replaced before the count, and all of them or none.
    assignVertexArrays(rhs.numVertices, {{points, rhs.points}, {colors, rhs.colors}});
    numVertices = rhs.numVertices;
    return *this;
}

Steiner::~Steiner() {
    deleteVertexArray(points);
    deleteVertexArray(colors);
}

void Steiner::createVAO(GLint _vao, GLint program) {
    vao = _vao;
    uploadMesh(vao, program, points, colors, numVertices);
}

void Steiner::draw() { drawMesh(vao, GL_TRIANGLES, numVertices); }
