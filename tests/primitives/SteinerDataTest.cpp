// SteinerDataTest.cpp: the vertex data of Steiner and WireSteiner, computed
// on the CPU without any GL context.
//
// Both sample S(r, t) = (r^2 sin t cos t, r sqrt(1 - r^2) sin t,
// r sqrt(1 - r^2) cos t, 1) on the same polar grid. surfacePoint and the
// grid helpers below write the precision rules down on their own (grid
// values are float products, the map is evaluated in double, the result
// stored as floats), and the tests compare every vertex with them exactly.
#include "Steiner.h"
#include "WireSteiner.h"

#include "VertexTestUtil.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

const vec4 origin(0.0, 0.0, 0.0, 1.0);

// Grid value i of n steps: the step is divided in double and stored as a
// float, and the grid value is the float product i * step.
float gridR(int i, int rDivisions) { return float(i) * float(1.0 / rDivisions); }
float gridT(int j, int tDivisions) { return float(j) * float(6.283185307179586 / tDivisions); }

vec4 surfacePoint(float r, float t) {
    const double rd = r, td = t;
    const double root = std::sqrt(1.0 - rd * rd);
    return vec4(float(rd * rd * std::sin(td) * std::cos(td)), float(rd * root * std::sin(td)),
                float(rd * root * std::cos(td)), 1.0);
}

// The corners v0 .. v3 of grid cell (ri, ti): v0 at (r_ri, t_ti), v1 one
// step out in r, v2 one step out in r and t, v3 one step on in t.
std::array<vec4, 4> cellCorners(int ri, int ti, int rDivisions, int tDivisions) {
    const float r0 = gridR(ri, rDivisions), r1 = gridR(ri + 1, rDivisions);
    const float t0 = gridT(ti, tDivisions), t1 = gridT(ti + 1, tDivisions);
    return {surfacePoint(r0, t0), surfacePoint(r1, t0), surfacePoint(r1, t1), surfacePoint(r0, t1)};
}

struct Grid {
    int rDivisions;
    int tDivisions;
};
// The two library resolutions, a small odd one and empty grids.
const Grid grids[] = {{40, 40}, {20, 20}, {3, 5}, {0, 4}, {2, 0}};

// --- Steiner --------------------------------------------------------------

TEST(SteinerData, LibrarySurfaceEdgeCases) {
    Steiner s(40, 40);
    EXPECT_EQ(s.numVertices, 9600);
    // Cell (0, 0): v0, v2, v1, v0, v3, v2 with v0 = v3 = the origin. dr is the
    // float nearest 0.025 and dt the float nearest 2 pi / 40.
    const float dr = 0.025f, dt = float(2 * 3.14159265358979323846 / 40);
    EXPECT_PRED_FORMAT2(sameVec4, s.points[0], origin);
    EXPECT_PRED_FORMAT2(sameVec4, s.points[1], surfacePoint(dr, dt));
    EXPECT_PRED_FORMAT2(sameVec4, s.points[2], surfacePoint(dr, 0));
    EXPECT_PRED_FORMAT3(nearVec4, s.points[2], vec4(0, 0, 0.0249922, 1), 1e-7);
    EXPECT_PRED_FORMAT2(sameVec4, s.points[3], origin);
    EXPECT_PRED_FORMAT2(sameVec4, s.points[4], origin);
    EXPECT_PRED_FORMAT2(sameVec4, s.points[5], s.points[1]);
    // Cells (0, 0), (0, 1) and (1, 1) start at vertices 0, 6 and 6 * 41.
    EXPECT_PRED_FORMAT2(sameVec4, s.colors[0], rgba::yellow);
    EXPECT_PRED_FORMAT2(sameVec4, s.colors[6], rgba::red);
    EXPECT_PRED_FORMAT2(sameVec4, s.colors[6 * 41], rgba::yellow);
    // Every cell of the innermost ring has a degenerate second triangle, and
    // the outermost ring (r = 1) meets the x axis at x = sin t cos t.
    for (int ti = 0; ti < 40; ++ti) {
        SCOPED_TRACE(ti);
        EXPECT_PRED_FORMAT2(sameVec4, s.points[6 * ti + 3], origin);
        EXPECT_PRED_FORMAT2(sameVec4, s.points[6 * ti + 4], origin);
        const int outer = 6 * (39 * 40 + ti);
        const double t1 = ti * double(dt), t2 = (ti + 1) * double(dt);
        EXPECT_PRED_FORMAT3(nearVec4, s.points[outer + 2],
                            vec4(std::sin(t1) * std::cos(t1), 0, 0, 1), 1e-6);  // v1
        EXPECT_PRED_FORMAT3(nearVec4, s.points[outer + 1],
                            vec4(std::sin(t2) * std::cos(t2), 0, 0, 1), 1e-6);  // v2
        for (int k = 1; k < 3; ++k) {  // exactly on the axis: r = 1 gives sqrt(0)
            EXPECT_EQ(s.points[outer + k].y, 0.0f);
            EXPECT_EQ(s.points[outer + k].z, 0.0f);
        }
    }
}

// Cells ring by ring from the centre, within a ring in increasing t; each
// is (v0, v2, v1), (v0, v3, v2) in yellow when ri + ti is even, else red.
TEST(SteinerData, CellsMatchTheSurfaceMapExactly) {
    for (const Grid& g : grids) {
        SCOPED_TRACE(testing::Message()
                     << "Steiner(" << g.rDivisions << ", " << g.tDivisions << ")");
        Steiner s(g.rDivisions, g.tDivisions);
        ASSERT_EQ(s.numVertices, 6 * g.rDivisions * g.tDivisions);
        std::vector<vec4> points, colors;
        for (int ri = 0; ri < g.rDivisions; ++ri) {
            for (int ti = 0; ti < g.tDivisions; ++ti) {
                const auto v = cellCorners(ri, ti, g.rDivisions, g.tDivisions);
                for (int k : {0, 2, 1, 0, 3, 2}) {
                    points.push_back(v[k]);
                    colors.push_back((ri + ti) % 2 == 0 ? rgba::yellow : rgba::red);
                }
            }
        }
        EXPECT_TRUE(sameVertices(s.points, points.data(), s.numVertices));
        EXPECT_TRUE(sameVertices(s.colors, colors.data(), s.numVertices));
    }
}

// Whole-mesh property of the checkerboard: a cell is one colour, and the
// cells next to it in r and in t (across t = 0 too, 40 being even) differ.
TEST(SteinerData, AdjacentCellsDifferInColour) {
    Steiner s(40, 40);
    auto cellColor = [&](int ri, int ti) { return s.colors[6 * (ri * 40 + ti)]; };
    for (int ri = 0; ri < 40; ++ri) {
        for (int ti = 0; ti < 40; ++ti) {
            SCOPED_TRACE(testing::Message() << "cell (" << ri << ", " << ti << ")");
            for (int k = 1; k < 6; ++k) {
                EXPECT_PRED_FORMAT2(sameVec4, s.colors[6 * (ri * 40 + ti) + k], cellColor(ri, ti));
            }
            EXPECT_FALSE(same(cellColor(ri, ti), cellColor(ri, (ti + 1) % 40)));
            if (ri + 1 < 40) {
                EXPECT_FALSE(same(cellColor(ri, ti), cellColor(ri + 1, ti)));
            }
        }
    }
}

// --- WireSteiner ----------------------------------------------------------

TEST(WireSteinerData, LibraryGridEdgeCases) {
    WireSteiner w(20, 20);
    EXPECT_EQ(w.numVertices, 3200);
    // Cell (0, 0): v0, v1, v1, v2, v2, v3, v3, v0 with v0 = v3 = the origin.
    const float dr = 0.05f, dt = float(2 * 3.14159265358979323846 / 20);
    const vec4 expected[8] = {origin,
                              surfacePoint(dr, 0),
                              surfacePoint(dr, 0),
                              surfacePoint(dr, dt),
                              surfacePoint(dr, dt),
                              origin,
                              origin,
                              origin};
    EXPECT_TRUE(sameVertices(w.points, expected, 8));
    EXPECT_PRED_FORMAT3(nearVec4, w.points[1], vec4(0, 0, 0.0499375, 1), 1e-7);
    for (int ti = 0; ti < 20; ++ti) {
        SCOPED_TRACE(ti);
        // The innermost ring's last segment, v3-v0, has both ends at the origin.
        EXPECT_PRED_FORMAT2(sameVec4, w.points[8 * ti + 6], origin);
        EXPECT_PRED_FORMAT2(sameVec4, w.points[8 * ti + 7], origin);
        // The outermost ring's segment v1-v2 lies on the x axis.
        const int outer = 8 * (19 * 20 + ti);
        for (int k = 2; k < 4; ++k) {
            EXPECT_EQ(w.points[outer + k].y, 0.0f);
            EXPECT_EQ(w.points[outer + k].z, 0.0f);
        }
    }
}

// Each cell's four edges in order round the cell, all black.
TEST(WireSteinerData, CellsMatchTheSurfaceMapExactly) {
    for (const Grid& g : grids) {
        SCOPED_TRACE(testing::Message()
                     << "WireSteiner(" << g.rDivisions << ", " << g.tDivisions << ")");
        WireSteiner w(g.rDivisions, g.tDivisions);
        ASSERT_EQ(w.numVertices, 8 * g.rDivisions * g.tDivisions);
        std::vector<vec4> points;
        for (int ri = 0; ri < g.rDivisions; ++ri) {
            for (int ti = 0; ti < g.tDivisions; ++ti) {
                const auto v = cellCorners(ri, ti, g.rDivisions, g.tDivisions);
                for (int k : {0, 1, 1, 2, 2, 3, 3, 0}) {
                    points.push_back(v[k]);
                }
            }
        }
        EXPECT_TRUE(sameVertices(w.points, points.data(), w.numVertices));
        const std::vector<vec4> allBlack(w.numVertices, rgba::black);
        EXPECT_TRUE(sameVertices(w.colors, allBlack.data(), w.numVertices));
    }
}

// --- both -----------------------------------------------------------------

// The surface fits the unit cube's box: every coordinate in [-0.5, 0.5].
TEST(SteinerSurfaceData, EveryPointLiesInTheHalfUnitBoxWithWOne) {
    Steiner solid(40, 40);
    WireSteiner wire(20, 20);
    const struct {
        const char* name;
        const vec4* points;
        int count;
    } meshes[] = {{"Steiner(40, 40)", solid.points, solid.numVertices},
                  {"WireSteiner(20, 20)", wire.points, wire.numVertices}};
    for (const auto& mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        for (int i = 0; i < mesh.count; ++i) {
            const vec4& p = mesh.points[i];
            EXPECT_TRUE(std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 0.5f && std::fabs(p.z) <= 0.5f)
                << "vertex " << i << " " << text(p);
            EXPECT_EQ(p.w, 1.0f) << "vertex " << i;
        }
    }
}

}  // namespace
