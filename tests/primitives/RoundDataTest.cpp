// RoundDataTest.cpp: the vertex data of Cylinder, WireCylinder, Disk and
// WireDisk, computed on the CPU without any GL context.
//
// Their rim points follow one set of precision rules, which rimPoint below
// writes down on its own; the tests compare every vertex with it exactly, so
// a step or angle kept in the other precision, a float cosine, or an offset
// added before the scaling shows up as a wrong bit. Spot checks against
// textbook values (0.5 cos 10 degrees, ...) use a tolerance of 1e-7.
#include "Cylinder.h"
#include "Disk.h"
#include "WireCylinder.h"
#include "WireDisk.h"

#include "VertexTestUtil.h"

#include <cmath>
#include <vector>

namespace {

const double Pi = 3.14159265358979323846;
const double Degree = Pi / 180.0;
const double Offset = 0.001;  // of the wire outlines, added after the scaling
const vec4 centre(0.0, 0.0, 0.0, 1.0);

// Rim point `index` of `slices` at height y. The angle step 2 pi / slices is
// divided in double and stored as a float; the angle is the float product
// index * step; cosine and sine are taken in double, multiplied by the
// radius and added to the offset in double; only the results become floats.
vec4 rimPoint(int index, int slices, float radius, float y, double offset = 0.0) {
    const float step = float(6.283185307179586 / slices);
    const float angle = float(index) * step;
    return vec4(float(radius * std::cos(double(angle)) + offset), y,
                float(radius * std::sin(double(angle)) + offset), 1.0);
}

struct Size {
    int slices;
    float radius;
    float height;
};
// The shape library's size, an odd count, radii and heights other than 0.5
// and 1 (a formula that confuses them fails there), a radius that is no
// power of two (scaling by one is exact and would hide a float product),
// and one slice.
const Size tubes[] = {{36, 0.5f, 1.0f}, {5, 2.0f, 3.0f}, {7, 0.3f, 0.75f}, {1, 1.0f, 2.0f}};

// --- Cylinder -------------------------------------------------------------

TEST(CylinderData, LibraryCylinderEdgeCases) {
    Cylinder c(36, 0.5, 1.0);
    EXPECT_EQ(c.numVertices, 74);
    EXPECT_PRED_FORMAT2(sameVec4, c.points[0], vec4(0.5, 0.5, 0, 1));
    EXPECT_PRED_FORMAT2(sameVec4, c.colors[0], rgba::yellow);
    EXPECT_PRED_FORMAT2(sameVec4, c.normals[0], vec4(1, 0, 0, 1));
    EXPECT_PRED_FORMAT2(sameVec4, c.points[1], vec4(0.5, -0.5, 0, 1));
    EXPECT_PRED_FORMAT2(sameVec4, c.colors[1], rgba::red);
    EXPECT_PRED_FORMAT2(sameVec4, c.normals[1], vec4(1, 0, 0, 1));
    EXPECT_PRED_FORMAT3(nearVec4, c.points[2],
                        vec4(0.5 * std::cos(10 * Degree), 0.5, 0.5 * std::sin(10 * Degree), 1),
                        1e-7);
    EXPECT_PRED_FORMAT2(sameVec4, c.colors[2], rgba::blue);
    // The strip closes on exactly the first pair's positions, in yellow.
    EXPECT_PRED_FORMAT2(sameVec4, c.points[72], c.points[0]);
    EXPECT_PRED_FORMAT2(sameVec4, c.points[73], c.points[1]);
    EXPECT_PRED_FORMAT2(sameVec4, c.colors[72], rgba::yellow);
}

TEST(CylinderData, OddSlicesEndTheTopRimYellowTwice) {
    Cylinder c(5, 2.0, 3.0);
    const vec4 topColours[6] = {rgba::yellow, rgba::blue,   rgba::yellow,
                                rgba::blue,   rgba::yellow, rgba::yellow};
    for (int i = 0; i < 6; ++i) {
        EXPECT_PRED_FORMAT2(sameVec4, c.colors[2 * i], topColours[i]) << "top vertex " << i;
    }
}

TEST(CylinderData, OneSliceIsFourVerticesAtAngleZero) {
    Cylinder c(1, 1.0, 2.0);
    ASSERT_EQ(c.numVertices, 4);
    const vec4 expected[4] = {vec4(1, 1, 0, 1), vec4(1, -1, 0, 1), vec4(1, 1, 0, 1),
                              vec4(1, -1, 0, 1)};
    EXPECT_TRUE(sameVertices(c.points, expected, 4));
}

// Pair i is top and bottom at angle index i mod slices; tops alternate
// yellow and blue with the angle index, bottoms are red.
TEST(CylinderData, WallMatchesTheRimFormulaExactly) {
    for (const Size& t : tubes) {
        SCOPED_TRACE(testing::Message()
                     << "Cylinder(" << t.slices << ", " << t.radius << ", " << t.height << ")");
        Cylinder c(t.slices, t.radius, t.height);
        ASSERT_EQ(c.numVertices, 2 * (t.slices + 1));
        std::vector<vec4> points, colors;
        for (int i = 0; i <= t.slices; ++i) {
            const int k = i % t.slices;
            points.push_back(rimPoint(k, t.slices, t.radius, t.height / 2));
            points.push_back(rimPoint(k, t.slices, t.radius, -t.height / 2));
            colors.push_back(k % 2 == 0 ? rgba::yellow : rgba::blue);
            colors.push_back(rgba::red);
        }
        EXPECT_TRUE(sameVertices(c.points, points.data(), c.numVertices));
        EXPECT_TRUE(sameVertices(c.colors, colors.data(), c.numVertices));
    }
}

// The normals are unit radial directions with w = 1 (not 0): x^2 + z^2 = 1
// and parallel to the point's (x, z), within float rounding (1e-6).
TEST(CylinderData, EveryNormalIsTheUnitRadialDirectionWithWOne) {
    for (const Size& t : tubes) {
        SCOPED_TRACE(testing::Message()
                     << "Cylinder(" << t.slices << ", " << t.radius << ", " << t.height << ")");
        Cylinder c(t.slices, t.radius, t.height);
        for (int i = 0; i < c.numVertices; ++i) {
            const vec4& n = c.normals[i];
            const vec4& p = c.points[i];
            EXPECT_NEAR(n.x * n.x + n.z * n.z, 1.0, 1e-6) << "vertex " << i;
            EXPECT_EQ(n.y, 0.0f) << "vertex " << i;
            EXPECT_EQ(n.w, 1.0f) << "vertex " << i;
            EXPECT_NEAR(n.x * p.z - n.z * p.x, 0.0, 1e-6 * t.radius) << "vertex " << i;
            EXPECT_GT(n.x * p.x + n.z * p.z, 0.0f) << "vertex " << i;
        }
    }
}

// --- WireCylinder ---------------------------------------------------------

TEST(WireCylinderData, LibraryOutlineEdgeCases) {
    WireCylinder w(36, 0.5, 1.0);
    EXPECT_EQ(w.numVertices, 216);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[0], vec4(0.501f, 0.5f, 0.001f, 1));
    EXPECT_PRED_FORMAT3(
        nearVec4, w.points[1],
        vec4(0.5 * std::cos(10 * Degree) + Offset, 0.5, 0.5 * std::sin(10 * Degree) + Offset, 1),
        1e-7);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[4], vec4(0.501f, 0.5f, 0.001f, 1));
    EXPECT_PRED_FORMAT2(sameVec4, w.points[5], vec4(0.501f, -0.5f, 0.001f, 1));
    // The last step (angle index 35) closes both rims on angle index 0.
    EXPECT_PRED_FORMAT2(sameVec4, w.points[211], w.points[0]);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[213], w.points[2]);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[214], w.points[210]);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[215], w.points[212]);
}

// Per angle index i (j = i + 1, wrapping): top i-j, bottom i-j, top i to
// bottom i, every point shifted by 0.001 in x and z after the scaling.
TEST(WireCylinderData, OutlineMatchesTheRimFormulaExactly) {
    const Size outlines[] = {{36, 0.5f, 1.0f}, {7, 1.3f, 3.0f}, {1, 1.0f, 2.0f}, {0, 1.0f, 1.0f}};
    for (const Size& t : outlines) {
        SCOPED_TRACE(testing::Message()
                     << "WireCylinder(" << t.slices << ", " << t.radius << ", " << t.height << ")");
        WireCylinder w(t.slices, t.radius, t.height);
        ASSERT_EQ(w.numVertices, 6 * t.slices);
        std::vector<vec4> points;
        for (int i = 0; i < t.slices; ++i) {
            const int j = (i + 1) % t.slices;
            auto top = [&](int k) { return rimPoint(k, t.slices, t.radius, t.height / 2, Offset); };
            auto bottom = [&](int k) {
                return rimPoint(k, t.slices, t.radius, -t.height / 2, Offset);
            };
            for (const vec4& p : {top(i), top(j), bottom(i), bottom(j), top(i), bottom(i)}) {
                points.push_back(p);
            }
        }
        EXPECT_TRUE(sameVertices(w.points, points.data(), w.numVertices));
        const std::vector<vec4> allBlack(w.numVertices, rgba::black);
        EXPECT_TRUE(sameVertices(w.colors, allBlack.data(), w.numVertices));
    }
}

// --- Disk -----------------------------------------------------------------

TEST(DiskData, LibraryDiskEdgeCases) {
    Disk d(18, 0.5);
    EXPECT_EQ(d.numVertices, 20);
    EXPECT_PRED_FORMAT2(sameVec4, d.points[0], centre);
    EXPECT_PRED_FORMAT2(sameVec4, d.colors[0], rgba::magenta);
    EXPECT_PRED_FORMAT2(sameVec4, d.points[1], vec4(0.5, 0, 0, 1));
    EXPECT_PRED_FORMAT2(sameVec4, d.colors[1], rgba::magenta);
    EXPECT_PRED_FORMAT3(nearVec4, d.points[2],
                        vec4(0.5 * std::cos(20 * Degree), 0, 0.5 * std::sin(20 * Degree), 1), 1e-7);
    EXPECT_PRED_FORMAT2(sameVec4, d.colors[2], rgba::violet);
    EXPECT_PRED_FORMAT2(sameVec4, d.colors[18], rgba::violet);  // 340 degrees
    EXPECT_PRED_FORMAT2(sameVec4, d.points[19], vec4(0.5, 0, 0, 1));
    EXPECT_PRED_FORMAT2(sameVec4, d.colors[19], rgba::violet);
    // With an even count the last wedge is violet at both rim corners; every
    // other wedge has one magenta and one violet rim corner.
    for (int k = 1; k < 18; ++k) {
        EXPECT_FALSE(same(d.colors[k], d.colors[k + 1])) << "wedge " << k;
    }
}

TEST(DiskData, OneSliceIsCentreRimPointAndItsCopy) {
    Disk d(1, 1.0);
    ASSERT_EQ(d.numVertices, 3);
    const vec4 expected[3] = {centre, vec4(1, 0, 0, 1), vec4(1, 0, 0, 1)};
    EXPECT_TRUE(sameVertices(d.points, expected, 3));
}

// Centre, the rim points in angle order, then a violet copy of the first.
TEST(DiskData, FanMatchesTheRimFormulaExactly) {
    const Size disks[] = {{18, 0.5f, 0}, {5, 1.3f, 0}, {1, 1.0f, 0}};
    for (const Size& t : disks) {
        SCOPED_TRACE(testing::Message() << "Disk(" << t.slices << ", " << t.radius << ")");
        Disk d(t.slices, t.radius);
        ASSERT_EQ(d.numVertices, t.slices + 2);
        std::vector<vec4> points = {centre}, colors = {rgba::magenta};
        for (int i = 0; i < t.slices; ++i) {
            points.push_back(rimPoint(i, t.slices, t.radius, 0));
            colors.push_back(i % 2 == 0 ? rgba::magenta : rgba::violet);
        }
        points.push_back(points[1]);
        colors.push_back(rgba::violet);
        EXPECT_TRUE(sameVertices(d.points, points.data(), d.numVertices));
        EXPECT_TRUE(sameVertices(d.colors, colors.data(), d.numVertices));
        const std::vector<vec4> up(d.numVertices, vec4(0, 1, 0, 0));
        EXPECT_TRUE(sameVertices(d.normals, up.data(), d.numVertices));
    }
}

// --- WireDisk -------------------------------------------------------------

TEST(WireDiskData, LibraryOutlineEdgeCases) {
    WireDisk w(18, 0.5);
    EXPECT_EQ(w.numVertices, 72);
    EXPECT_EQ(w.normals, nullptr);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[0], vec4(0.501f, 0, 0.001f, 1));
    EXPECT_PRED_FORMAT3(
        nearVec4, w.points[1],
        vec4(0.5 * std::cos(20 * Degree) + Offset, 0, 0.5 * std::sin(20 * Degree) + Offset, 1),
        1e-7);
    EXPECT_PRED_FORMAT2(sameVec4, w.points[35], w.points[0]);  // the rim closes
    EXPECT_PRED_FORMAT2(sameVec4, w.points[36], w.points[0]);  // the first spoke
    for (int i = 37; i < 72; i += 2) {
        EXPECT_PRED_FORMAT2(sameVec4, w.points[i], centre) << "vertex " << i;
    }
}

// The rim segments in angle order, the last closing on point 0, then one
// spoke per rim point to the centre, which is not offset.
TEST(WireDiskData, OutlineMatchesTheRimFormulaExactly) {
    const Size outlines[] = {{18, 0.5f, 0}, {7, 1.3f, 0}, {0, 1.0f, 0}};
    for (const Size& t : outlines) {
        SCOPED_TRACE(testing::Message() << "WireDisk(" << t.slices << ", " << t.radius << ")");
        WireDisk w(t.slices, t.radius);
        ASSERT_EQ(w.numVertices, 4 * t.slices);
        EXPECT_EQ(w.normals, nullptr);  // no normals: the outline never needs them
        std::vector<vec4> points;
        auto rim = [&](int k) { return rimPoint(k, t.slices, t.radius, 0, Offset); };
        for (int i = 0; i < t.slices; ++i) {
            points.push_back(rim(i));
            points.push_back(rim((i + 1) % t.slices));
        }
        for (int i = 0; i < t.slices; ++i) {
            points.push_back(rim(i));
            points.push_back(centre);
        }
        EXPECT_TRUE(sameVertices(w.points, points.data(), w.numVertices));
        const std::vector<vec4> allBlack(w.numVertices, rgba::black);
        EXPECT_TRUE(sameVertices(w.colors, allBlack.data(), w.numVertices));
    }
}

}  // namespace
