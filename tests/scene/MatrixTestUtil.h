// MatrixTestUtil.h: comparing matrices in the scene tests.
//
//     EXPECT_PRED_FORMAT2(sameBits, after, before);        // bit for bit (memcmp)
//     EXPECT_PRED_FORMAT2(sameMatrix, popped, marker);     // exact values, -0 equals +0
//     EXPECT_PRED_FORMAT3(nearMatrix, uploaded, expected, 1e-6);  // per entry
#pragma once

#include "Kovra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

// Gives one bracketed group per row. Nine significant digits keep two different floats from
// printing alike in a failure message.
inline std::string text(const mat4& m) {
    std::ostringstream out;
    out.precision(9);
    for (int i = 0; i < 4; ++i) {
        out << (i ? " " : "") << "[" << m[i][0] << ", " << m[i][1] << ", " << m[i][2] << ", "
            << m[i][3] << "]";
    }
    return out.str();
}

// Row after row: m_ij is row i, column j, as mat4 stores it.
inline mat4 rows(const float (&m)[4][4]) {
    // The array is taken by reference, so its 4 x 4 shape is part of the type. The translation is
    // the last column: a first row of {2, 0, 0, 3.5} moves by 3.5 along x.
    return mat4(vec4(m[0][0], m[0][1], m[0][2], m[0][3]), vec4(m[1][0], m[1][1], m[1][2], m[1][3]),
                vec4(m[2][0], m[2][1], m[2][2], m[2][3]), vec4(m[3][0], m[3][1], m[3][2], m[3][3]));
}

inline ::testing::AssertionResult sameBits(const char* actualExpr, const char* expectedExpr,
                                           const mat4& actual, const mat4& expected) {
    // mat4 converts to a pointer to its first float; the comparison below reads 16 floats in a row
    // from there.
    const GLfloat* a = actual;
    const GLfloat* b = expected;
    // Comparing bytes tells -0 from +0, and accepts a NaN if both sides hold the same bits.
    if (std::memcmp(a, b, 16 * sizeof(GLfloat)) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << actualExpr << " is " << text(actual) << ", not bit for bit " << expectedExpr << " = "
           << text(expected);
}

// EXPECT_PRED_FORMAT3 passes the source text of all three arguments; the tolerance's is left
// unnamed because the message prints its value.
inline ::testing::AssertionResult nearMatrix(const char* actualExpr, const char* expectedExpr,
                                             const char*, const mat4& actual, const mat4& expected,
                                             double tolerance) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The test is written as a negated <= so that a NaN, for which every comparison is
            // false, counts as a failure. Converting to double first keeps the subtraction from
            // being rounded to float. A difference equal to the tolerance passes.
            if (!(std::fabs(double(actual[i][j]) - double(expected[i][j])) <= tolerance)) {
                return ::testing::AssertionFailure()
                       << actualExpr << " is " << text(actual) << ", expected " << expectedExpr
                       << " = " << text(expected) << " within " << tolerance;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sameMatrix(const char* actualExpr, const char* expectedExpr,
                                             const mat4& actual, const mat4& expected) {
    // A tolerance of 0 still accepts -0 against +0, whose difference is 0. Unlike sameBits, it
    // rejects a NaN even against itself.
    return nearMatrix(actualExpr, expectedExpr, "", actual, expected, 0.0);
}
