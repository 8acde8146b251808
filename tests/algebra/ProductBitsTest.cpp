// The two matrix products, bit for bit against the sums written out as plain loops.
//
// mat4 * mat4 and mat4 * vec4 are written for speed (whole rows and columns at a time);
// here they must give exactly what the element-by-element definition gives, on inputs
// chosen to tell any other order of operations apart: signed zeros, infinities, NaN,
// subnormals, values whose products overflow or cancel, and ordinary numbers of every
// size. Exact means the same bits; a NaN only has to be a NaN, because neither the
// language nor IEEE 754 fixes which payload an operation on NaNs passes on.
#include "AlgebraTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// result[i][j] = 0 + a[i][0] * b[0][j] + ... + a[i][3] * b[3][j], in that order.
mat4 productByLoops(const mat4& a, const mat4& b) {
    mat4 result(0.0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            GLfloat sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[i][k] * b[k][j];
            }
            result[i][j] = sum;
        }
    }
    return result;
}

// result[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w, left to right.
vec4 productByLoops(const mat4& m, const vec4& v) {
    vec4 result;
    for (int i = 0; i < 4; ++i) {
        GLfloat sum = m[i][0] * v[0];
        for (int k = 1; k < 4; ++k) {
            sum += m[i][k] * v[k];
        }
        result[i] = sum;
    }
    return result;
}

bool sameResult(float a, float b) { return std::isnan(a) ? std::isnan(b) : bitsOf(a) == bitsOf(b); }

// Floats of every kind, special values often enough that they meet each other.
class Operands {
public:
    explicit Operands(std::uint32_t seed) : random_(seed), engine_(seed) {}

    float next() {
        const float inf = std::numeric_limits<float>::infinity();
        const float special[] = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 inf,
                                 -inf,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 1e8f,
                                 -1e8f,
                                 3.0f,
                                 0.1f};
        const unsigned kind = engine_() % 8;
        if (kind < 3) {
            return special[engine_() % (sizeof special / sizeof special[0])];
        }
        const float mantissa = random_(-1.0f, 1.0f);
        if (kind < 5) {
            return mantissa;  // ordinary values of one size: sums that cancel
        }
        // Any size, from subnormal to near overflow.
        return std::ldexp(mantissa, int(engine_() % 270) - 150);
    }
    vec4 vector() {
        float x = next(), y = next(), z = next();
        return vec4(x, y, z, next());
    }
    mat4 matrix() {
        vec4 a = vector(), b = vector(), c = vector();
        return mat4(a, b, c, vector());
    }

private:
    RandomFloats random_;
    std::mt19937 engine_;
};

// The first element where ours and the loops' result differ, or -1.
template <typename T>
int firstDifference(const T& ours, const T& reference) {
    const std::vector<float> a = floats(ours), b = floats(reference);
    for (size_t k = 0; k < a.size(); ++k) {
        if (!sameResult(a[k], b[k])) {
            return int(k);
        }
    }
    return -1;
}

std::string describe(const std::vector<float>& values) {
    std::string text;
    for (float f : values) {
        char number[32];
        std::snprintf(number, sizeof number, " %a", double(f));
        text += number;
    }
    return text;
}

TEST(AlgebraProductBits, MatrixTimesMatrixAsTheLoopsOnEveryKindOfInput) {
    Operands operands(1);
    for (int n = 0; n < 200000; ++n) {
        const mat4 a = operands.matrix(), b = operands.matrix();
        ASSERT_EQ(firstDifference(a * b, productByLoops(a, b)), -1)
            << "a =" << describe(floats(a)) << "\nb =" << describe(floats(b))
            << "\na * b =" << describe(floats(a * b))
            << "\nloops =" << describe(floats(productByLoops(a, b)));
    }
}

TEST(AlgebraProductBits, MatrixTimesVectorAsTheLoopsOnEveryKindOfInput) {
    Operands operands(2);
    for (int n = 0; n < 200000; ++n) {
        const mat4 m = operands.matrix();
        const vec4 v = operands.vector();
        ASSERT_EQ(firstDifference(m * v, productByLoops(m, v)), -1)
            << "m =" << describe(floats(m)) << "\nv =" << describe(floats(v))
            << "\nm * v =" << describe(floats(m * v))
            << "\nloops =" << describe(floats(productByLoops(m, v)));
    }
}

// Where the two definitions differ: a sum of negative zeros. The matrix product's sums
// start at 0.0 and so give +0.0; the vector product's start with the first term and keep
// the -0.0.
TEST(AlgebraProductBits, SumsOfNegativeZeros) {
    const mat4 negativeZeros(vec4(-0.0f), vec4(-0.0f), vec4(-0.0f), vec4(-0.0f));
    for (float f : floats(negativeZeros * mat4(1.0))) {
        EXPECT_EQ(bitsOf(f), bitsOf(0.0f));
    }
    for (float f : floats(negativeZeros * vec4(1.0f))) {
        EXPECT_EQ(bitsOf(f), bitsOf(-0.0f));
    }
}

}  // namespace
