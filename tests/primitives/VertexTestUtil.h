// VertexTestUtil.h: comparing vertices in the primitive tests.
//
// sameVec4 compares exactly (value by value, so -0 equals +0); nearVec4
// allows a stated absolute tolerance per component. Both print the two
// vectors on failure:
//
//     EXPECT_PRED_FORMAT2(sameVec4, cube.points[0], vec4(-0.5, 0.5, 0.5, 1.0));
//     EXPECT_PRED_FORMAT3(nearVec4, disk.points[2], expected, 1e-7);
#pragma once

#include "Kovra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

// The colours the primitives are built from, RGBA.
namespace rgba {
const vec4 black(0.0, 0.0, 0.0, 1.0);
const vec4 red(1.0, 0.0, 0.0, 1.0);
const vec4 yellow(1.0, 1.0, 0.0, 1.0);
const vec4 green(0.0, 1.0, 0.0, 1.0);
const vec4 blue(0.0, 0.0, 1.0, 1.0);
const vec4 magenta(1.0, 0.0, 1.0, 1.0);
const vec4 violet(0.5, 0.0, 1.0, 1.0);
const vec4 white(1.0, 1.0, 1.0, 1.0);
}  // namespace rgba

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline std::string text(const vec4& v) {
    std::ostringstream out;
    out.precision(9);  // enough digits to tell any two floats apart
    out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
    return out.str();
}

// Exact comparison of values: -0 equals +0, NaN equals nothing.
inline bool same(const vec4& a, const vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

inline ::testing::AssertionResult sameVec4(const char* actualExpr, const char* expectedExpr,
                                           const vec4& actual, const vec4& expected) {
    if (same(actual, expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actualExpr << " is " << text(actual) << ", expected "
                                         << expectedExpr << " = " << text(expected);
}

inline ::testing::AssertionResult nearVec4(const char* actualExpr, const char* expectedExpr,
                                           const char*, const vec4& actual, const vec4& expected,
                                           double tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(double(actual[i]) - double(expected[i])) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << actualExpr << " is " << text(actual) << ", expected " << expectedExpr << " = "
                   << text(expected) << " within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// The first of `count` vertices where two arrays differ, compared exactly.
inline ::testing::AssertionResult sameVertices(const vec4* actual, const vec4* expected,
                                               int count) {
    for (int i = 0; i < count; ++i) {
        if (!same(actual[i], expected[i])) {
            return ::testing::AssertionFailure() << "vertex " << i << " is " << text(actual[i])
                                                 << ", expected " << text(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}
