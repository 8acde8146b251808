// CubeDataTest.cpp: the vertex data of Cube and WireCube, computed on the
// CPU without any GL context. Everything here is exact: the coordinates are
// the constants 0.5 and 0.50001f, copied, never computed.
#include "Cube.h"
#include "WireCube.h"

#include "VertexTestUtil.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The corners of the unit cube in the numbering both cubes use.
vec4 corner(int index, float v) {
    const float table[8][3] = {{-v, -v, v},  {-v, v, v},  {v, v, v},  {v, -v, v},
                               {-v, -v, -v}, {-v, v, -v}, {v, v, -v}, {v, -v, -v}};
    return vec4(table[index][0], table[index][1], table[index][2], 1.0);
}

// The six faces in the order both cubes add them, with the solid's colours.
struct Face {
    const char* name;
    vec4 normal;  // outward, w = 0
    vec4 color;   // of the solid cube
};
const Face faces[6] = {
    {"z = +0.5", vec4(0, 0, 1, 0), rgba::yellow},   {"x = +0.5", vec4(1, 0, 0, 0), rgba::red},
    {"y = -0.5", vec4(0, -1, 0, 0), rgba::green},   {"y = +0.5", vec4(0, 1, 0, 0), rgba::blue},
    {"z = -0.5", vec4(0, 0, -1, 0), rgba::magenta}, {"x = -0.5", vec4(-1, 0, 0, 0), rgba::white},
};

GLfloat along(const vec4& p, const vec4& normal) {
    return p.x * normal.x + p.y * normal.y + p.z * normal.z;
}

TEST(CubeData, FirstFaceIsTheYellowFrontQuad) {
    Cube cube;
    EXPECT_EQ(cube.numVertices, 36);
    const int corners[6] = {1, 0, 3, 1, 3, 2};  // triangles (1, 0, 3) and (1, 3, 2)
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_PRED_FORMAT2(sameVec4, cube.points[i], corner(corners[i], 0.5f));
        EXPECT_PRED_FORMAT2(sameVec4, cube.colors[i], rgba::yellow);
        EXPECT_PRED_FORMAT2(sameVec4, cube.normals[i], vec4(0, 0, 1, 0));
    }
}

// Each block of six vertices is the quad (a, b, c, d) as the triangles
// (a, b, c) and (a, c, d): one colour, the outward normal, every corner on
// the face plane, both triangles counter-clockwise seen from outside.
TEST(CubeData, EachFaceIsOneFlatOutwardQuad) {
    Cube cube;
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(faces[f].name);
        const vec4* v = cube.points + 6 * f;
        for (int i = 0; i < 6; ++i) {
            EXPECT_PRED_FORMAT2(sameVec4, cube.colors[6 * f + i], faces[f].color);
            EXPECT_PRED_FORMAT2(sameVec4, cube.normals[6 * f + i], faces[f].normal);
            EXPECT_EQ(along(v[i], faces[f].normal), 0.5f) << "vertex " << 6 * f + i;
        }
        EXPECT_PRED_FORMAT2(sameVec4, v[3], v[0]);
        EXPECT_PRED_FORMAT2(sameVec4, v[4], v[2]);
        const vec4 a = v[0], b = v[1], c = v[2], d = v[5];
        EXPECT_FALSE(same(a, b) || same(a, c) || same(a, d) || same(b, c) || same(b, d) ||
                     same(c, d));
        EXPECT_GT(along(vec4(cross(b - a, c - a), 0), faces[f].normal), 0.0f);
        EXPECT_GT(along(vec4(cross(c - a, d - a), 0), faces[f].normal), 0.0f);
    }
}

TEST(CubeData, EveryCoordinateIsPlusOrMinusHalf) {
    Cube cube;
    for (int i = 0; i < 36; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(cube.points[i][k] == 0.5f || cube.points[i][k] == -0.5f)
                << text(cube.points[i]);
        }
        EXPECT_EQ(cube.points[i].w, 1.0f);
    }
}

TEST(WireCubeData, FirstFaceOutlineAndAllBlack) {
    WireCube wire;
    EXPECT_EQ(wire.numVertices, 48);
    const int corners[8] = {1, 0, 0, 3, 3, 2, 2, 1};  // segments 1-0, 0-3, 3-2, 2-1
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_PRED_FORMAT2(sameVec4, wire.points[i], corner(corners[i], 0.50001f));
    }
    for (int i = 0; i < 48; ++i) {
        EXPECT_PRED_FORMAT2(sameVec4, wire.colors[i], rgba::black) << "vertex " << i;
    }
}

// The outline stands 0.00001 outside the solid: exactly the float 0.50001f,
// whose bit pattern is 0x3F0000A8, never 0.5.
TEST(WireCubeData, EveryCoordinateIsPlusOrMinus0_50001Exactly) {
    WireCube wire;
    for (int i = 0; i < 48; ++i) {
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t bits = bitsOf(wire.points[i][k]);
            EXPECT_TRUE(bits == 0x3F0000A8u || bits == 0xBF0000A8u)
                << text(wire.points[i]) << " coordinate " << k << " has bits " << std::hex << bits;
        }
        EXPECT_EQ(wire.points[i].w, 1.0f);
    }
}

// Each face adds its four edges as a closed loop on its own plane, in the
// solid's face order, so each of the 12 cube edges is drawn exactly twice.
TEST(WireCubeData, EachFaceIsAClosedLoopAndEveryEdgeIsDrawnTwice) {
    WireCube wire;
    const float v = 0.50001f;
    auto cornerIndex = [](const vec4& p) { return (p.x > 0) * 4 + (p.y > 0) * 2 + (p.z > 0); };
    std::map<std::pair<int, int>, int> edgeCount;
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(faces[f].name);
        const vec4* p = wire.points + 8 * f;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(along(p[i], faces[f].normal), v) << "vertex " << 8 * f + i;
        }
        for (int s = 0; s < 4; ++s) {
            const vec4 from = p[2 * s], to = p[2 * s + 1];
            EXPECT_PRED_FORMAT2(sameVec4, to, p[(2 * s + 2) % 8]);  // the next segment starts here
            const int differing = (from.x != to.x) + (from.y != to.y) + (from.z != to.z);
            EXPECT_EQ(differing, 1) << "segment " << text(from) << " to " << text(to);
            const int a = cornerIndex(from), b = cornerIndex(to);
            edgeCount[std::make_pair(std::min(a, b), std::max(a, b))]++;
        }
    }
    EXPECT_EQ(edgeCount.size(), 12u);
    for (const auto& edge : edgeCount) {
        EXPECT_EQ(edge.second, 2) << "edge " << edge.first.first << "-" << edge.first.second;
    }
}

}  // namespace
