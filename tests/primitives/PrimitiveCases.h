// PrimitiveCases.h: the eight primitives as the shape library builds them,
// one small description each, for tests that run over all of them.
//
// The primitives share their members and operations but no base class, so
// the tests are typed tests over these descriptions:
//   name         the class name, for the test names;
//   make()       the shape library's instance (same constructor arguments);
//   makeOther()  a second instance, of another size where the class allows
//                it, to assign from and to;
//   vertices     numVertices of make();
//   primitives   what one draw() of make() produces (points, lines or
//                triangles, as GL_PRIMITIVES_GENERATED counts them);
//   normals      whether the class fills, lacks or leaves null `normals`.
#pragma once

#include "Cube.h"
#include "Cylinder.h"
#include "Disk.h"
#include "Steiner.h"
#include "WireCube.h"
#include "WireCylinder.h"
#include "WireDisk.h"
#include "WireSteiner.h"

#include "VertexTestUtil.h"

#include <gtest/gtest.h>

#include <string>

enum class Normals { Filled, None, Null };

struct CubeCase {
    using Mesh = Cube;
    static constexpr const char* name = "Cube";
    static Cube make() { return Cube(); }
    static Cube makeOther() { return Cube(); }
    static constexpr int vertices = 36;
    static constexpr unsigned primitives = 12;  // 36 / 3 triangles
    static constexpr Normals normals = Normals::Filled;
};

struct WireCubeCase {
    using Mesh = WireCube;
    static constexpr const char* name = "WireCube";
    static WireCube make() { return WireCube(); }
    static WireCube makeOther() { return WireCube(); }
    static constexpr int vertices = 48;
    static constexpr unsigned primitives = 24;  // 48 / 2 lines
    static constexpr Normals normals = Normals::None;
};

struct CylinderCase {
    using Mesh = Cylinder;
    static constexpr const char* name = "Cylinder";
    static Cylinder make() { return Cylinder(36, 0.5, 1.0); }
    static Cylinder makeOther() { return Cylinder(5, 2.0, 3.0); }
    static constexpr int vertices = 74;
    static constexpr unsigned primitives = 72;  // strip: 74 - 2 triangles
    static constexpr Normals normals = Normals::Filled;
};

struct WireCylinderCase {
    using Mesh = WireCylinder;
    static constexpr const char* name = "WireCylinder";
    static WireCylinder make() { return WireCylinder(36, 0.5, 1.0); }
    static WireCylinder makeOther() { return WireCylinder(5, 2.0, 3.0); }
    static constexpr int vertices = 216;
    static constexpr unsigned primitives = 108;  // 216 / 2 lines
    static constexpr Normals normals = Normals::None;
};

struct DiskCase {
    using Mesh = Disk;
    static constexpr const char* name = "Disk";
    static Disk make() { return Disk(18, 0.5); }
    static Disk makeOther() { return Disk(5, 2.0); }
    static constexpr int vertices = 20;
    static constexpr unsigned primitives = 18;  // fan: 20 - 2 triangles
    static constexpr Normals normals = Normals::Filled;
};

struct WireDiskCase {
    using Mesh = WireDisk;
    static constexpr const char* name = "WireDisk";
    static WireDisk make() { return WireDisk(18, 0.5); }
    static WireDisk makeOther() { return WireDisk(5, 2.0); }
    static constexpr int vertices = 72;
    static constexpr unsigned primitives = 36;  // 72 / 2 lines
    static constexpr Normals normals = Normals::Null;
};

struct SteinerCase {
    using Mesh = Steiner;
    static constexpr const char* name = "Steiner";
    static Steiner make() { return Steiner(40, 40); }
    static Steiner makeOther() { return Steiner(3, 5); }
    static constexpr int vertices = 9600;
    static constexpr unsigned primitives = 3200;  // 9600 / 3 triangles
    static constexpr Normals normals = Normals::None;
};

struct WireSteinerCase {
    using Mesh = WireSteiner;
    static constexpr const char* name = "WireSteiner";
    static WireSteiner make() { return WireSteiner(20, 20); }
    static WireSteiner makeOther() { return WireSteiner(3, 5); }
    static constexpr int vertices = 3200;
    static constexpr unsigned primitives = 1600;  // 3200 / 2 lines
    static constexpr Normals normals = Normals::None;
};

using AllPrimitives = ::testing::Types<CubeCase, WireCubeCase, CylinderCase, WireCylinderCase,
                                       DiskCase, WireDiskCase, SteinerCase, WireSteinerCase>;

// Test names show the class, e.g. "PrimitiveCopy/Cylinder.CopyIsDeep".
struct PrimitiveName {
    template <class Case>
    static std::string GetName(int) {
        return Case::name;
    }
};

// Equal vertex data: the same count and equal points, colours and, where
// the class fills them, normals; a WireDisk's normals stay null.
template <class Case, class Mesh>
void expectSameData(const Mesh& actual, const Mesh& expected) {
    ASSERT_EQ(actual.numVertices, expected.numVertices);
    const int n = expected.numVertices;
    EXPECT_TRUE(sameVertices(actual.points, expected.points, n)) << "points";
    EXPECT_TRUE(sameVertices(actual.colors, expected.colors, n)) << "colors";
    if constexpr (Case::normals == Normals::Filled) {
        EXPECT_TRUE(sameVertices(actual.normals, expected.normals, n)) << "normals";
    } else if constexpr (Case::normals == Normals::Null) {
        EXPECT_EQ(actual.normals, nullptr);
    }
}
