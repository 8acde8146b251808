// The algebra's sums of products, bit for bit: every product and every
// partial sum is rounded to single precision on its own, and the terms are
// added left to right (a matrix product's sum starting at 0).
//
// A compiler that fuses a multiplication and the following addition into
// one fused multiply-add (one rounding instead of two) changes a good part
// of these results. The default x86-64 target has no such
// instruction, so this test also runs in a build for a target that has it
// (algebra_fma_tests, see CMakeLists.txt); the project's code is compiled
// with contraction switched off.
//
// The reference passes the result of every single step through a volatile
// float: the compiler must round it to float and store it, and cannot fuse
// the step with the next one, whatever its contraction setting.
#include "AlgebraTestUtil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

float rounded(float x) {
    volatile float stored = x;
    return stored;
}
float product(float a, float b) { return rounded(a * b); }
float sum(float a, float b) { return rounded(a + b); }
float difference(float a, float b) { return rounded(a - b); }

float dot3(const vec3& u, const vec3& v) {
    return sum(sum(product(u.x, v.x), product(u.y, v.y)), product(u.z, v.z));
}

float dot4(const vec4& u, const vec4& v) {
    return sum(sum(sum(product(u.x, v.x), product(u.y, v.y)), product(u.z, v.z)),
               product(u.w, v.w));
}

vec3 crossOf(const vec4& a, const vec4& b) {
    return vec3(difference(product(a.y, b.z), product(a.z, b.y)),
                difference(product(a.z, b.x), product(a.x, b.z)),
                difference(product(a.x, b.y), product(a.y, b.x)));
}

vec4 times(const mat4& m, const vec4& v) {
    return vec4(dot4(m[0], v), dot4(m[1], v), dot4(m[2], v), dot4(m[3], v));
}

mat4 times(const mat4& a, const mat4& b) {
    mat4 result(0.0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) {
                s = sum(s, product(a[i][k], b[k][j]));
            }
            result[i][j] = s;
        }
    }
    return result;
}

// Counts the results whose bits differ from the reference's; keeps the
// first such case for the message.
class Mismatches {
public:
    explicit Mismatches(const char* what) : what_(what) {}
    void check(const std::vector<float>& actual, const std::vector<float>& expected, int round) {
        ++cases_;
        for (size_t i = 0; i < actual.size(); ++i) {
            if (bitsOf(actual[i]) != bitsOf(expected[i])) {
                if (count_++ == 0) {
                    std::ostringstream text;
                    text.precision(9);  // enough digits to tell any two floats apart
                    text << "case " << round << ", element " << i << ": " << actual[i]
                         << " instead of " << expected[i];
                    first_ = text.str();
                }
                return;
            }
        }
    }
    ~Mismatches() {
        EXPECT_EQ(count_, 0) << what_ << ": " << count_ << " of " << cases_
                             << " results differ, first " << first_;
    }

private:
    const char* what_;
    int cases_ = 0;
    int count_ = 0;
    std::string first_;
};

const int Cases = 2000;

}  // namespace

TEST(AlgebraRounding, EveryProductAndEverySumIsRoundedOnItsOwn) {
    RandomFloats random(20240611);
    Mismatches dots3("dot of vec3"), dots4("dot of vec4"), crosses("cross"),
        transforms("mat4 * vec4"), products("mat4 * mat4");
    for (int round = 0; round < Cases; ++round) {
        const vec4 a = random.vector(-10, 10), b = random.vector(-10, 10);
        const vec3 a3(a.x, a.y, a.z), b3(b.x, b.y, b.z);
        const mat4 m = random.matrix(-10, 10), n = random.matrix(-10, 10);
        dots3.check({dot(a3, b3)}, {dot3(a3, b3)}, round);
        dots4.check({dot(a, b)}, {dot4(a, b)}, round);
        crosses.check(floats(cross(a, b)), floats(crossOf(a, b)), round);
        transforms.check(floats(m * a), floats(times(m, a)), round);
        products.check(floats(m * n), floats(times(m, n)), round);
    }
}
