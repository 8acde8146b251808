// Cross-check of the transform builders and products against glm, on
// seeded random inputs.
//
// glm stores its matrices column-major: g[c][r] is column c, row r. Ours are
// row-major, m[r][c]. So our m[i][j] is compared with glm's g[j][i]. Both
// libraries use column vectors (M * p), right-handed rotations and the same
// OpenGL depth range (-1 to +1), so the matrices themselves must agree.
//
// Tolerances, by what rounding can differ:
//   - Translate, Scale, transpose: no arithmetic, exact.
//   - Rotations: entries lie in [-1, 1]; glm takes a float cosine where we
//     round a double one, and forms the diagonal as c + (1 - c); within
//     4 float epsilons (about 4.8e-7) absolute.
//   - Products: a sum of four products may differ by a few roundings of its
//     terms; within 4 epsilons times the sum of the terms' magnitudes.
//   - Perspective: glm forms 1 / (aspect * tan) where we form
//     zNear / (tan * zNear * aspect); within 8 epsilons relative.
#include "AlgebraTestUtil.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cfloat>
#include <cmath>

namespace {

const int Samples = 4000;
const float RotationTolerance = 4 * FLT_EPSILON;
const float ProductFactor = 4 * FLT_EPSILON;
const float PerspectiveRelative = 8 * FLT_EPSILON;

glm::mat4 toGlm(const mat4& m) {
    glm::mat4 g;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            g[j][i] = m[i][j];
        }
    }
    return g;
}

// Compares with a tolerance per element; 0 means exact.
void expectMatches(const mat4& ours, const glm::mat4& theirs, const mat4& tolerance,
                   const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (tolerance[i][j] == 0.0f) {
                ASSERT_EQ(ours[i][j], theirs[j][i]) << what << ", row " << i << ", column " << j;
            } else {
                ASSERT_NEAR(ours[i][j], theirs[j][i], tolerance[i][j])
                    << what << ", row " << i << ", column " << j;
            }
        }
    }
}

mat4 uniformTolerance(float t) { return mat4(vec4(t), vec4(t), vec4(t), vec4(t)); }

std::string call(const char* name, float a) {
    return std::string(name) + "(" + std::to_string(a) + ")";
}

}  // namespace

TEST(AlgebraGlmCrossCheck, Rotations) {
    RandomFloats random(1);
    struct Axis {
        const char* name;
        mat4 (*rotate)(GLfloat);
        glm::vec3 axis;
    };
    const Axis axes[] = {
        {"RotateX", RotateX, {1, 0, 0}},
        {"RotateY", RotateY, {0, 1, 0}},
        {"RotateZ", RotateZ, {0, 0, 1}},
    };
    for (int i = 0; i < Samples; ++i) {
        const float theta = random(-720, 720);
        for (const Axis& a : axes) {
            const glm::mat4 expected = glm::rotate(glm::mat4(1.0f), glm::radians(theta), a.axis);
            expectMatches(a.rotate(theta), expected, uniformTolerance(RotationTolerance),
                          call(a.name, theta));
        }
    }
}

TEST(AlgebraGlmCrossCheck, TranslateAndScaleExactly) {
    RandomFloats random(2);
    for (int i = 0; i < Samples; ++i) {
        const vec4 v = random.vector(-1000, 1000);
        const glm::vec3 g(v.x, v.y, v.z);
        expectMatches(Translate(v.x, v.y, v.z), glm::translate(glm::mat4(1.0f), g), mat4(0.0),
                      "Translate");
        expectMatches(Translate(v), glm::translate(glm::mat4(1.0f), g), mat4(0.0),
                      "Translate(vec4)");
        expectMatches(Scale(v.x, v.y, v.z), glm::scale(glm::mat4(1.0f), g), mat4(0.0), "Scale");
    }
}

TEST(AlgebraGlmCrossCheck, ProductsAndTranspose) {
    RandomFloats random(3);
    for (int n = 0; n < Samples; ++n) {
        const mat4 a = random.matrix(-100, 100);
        const mat4 b = random.matrix(-100, 100);
        const vec4 v = random.vector(-100, 100);

        mat4 tolerance(0.0);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                float magnitude = 0;
                for (int k = 0; k < 4; ++k) {
                    magnitude += std::fabs(a[i][k] * b[k][j]);
                }
                tolerance[i][j] = ProductFactor * magnitude + FLT_MIN;
            }
        }
        expectMatches(a * b, toGlm(a) * toGlm(b), tolerance, "mat4 * mat4");
        expectMatches(transpose(a), glm::transpose(toGlm(a)), mat4(0.0), "transpose");

        const vec4 av = a * v;
        const glm::vec4 gv = toGlm(a) * glm::vec4(v.x, v.y, v.z, v.w);
        for (int i = 0; i < 4; ++i) {
            float magnitude = 0;
            for (int k = 0; k < 4; ++k) {
                magnitude += std::fabs(a[i][k] * v[k]);
            }
            ASSERT_NEAR(av[i], gv[i], ProductFactor * magnitude + FLT_MIN)
                << "mat4 * vec4, component " << i;
        }
    }
}

TEST(AlgebraGlmCrossCheck, Perspective) {
    RandomFloats random(4);
    for (int n = 0; n < Samples; ++n) {
        const float fovy = random(1, 179);
        const float aspect = random(0.1f, 10);
        const float zNear = random(0.001f, 10);
        const float zFar = zNear * random(1.01f, 10000);
        const mat4 ours = Perspective(fovy, aspect, zNear, zFar);
        const glm::mat4 theirs = glm::perspective(glm::radians(fovy), aspect, zNear, zFar);
        mat4 tolerance(0.0);  // the zeros, the -1 and the 0 at [3][3] are exact
        const int rounded[4][2] = {{0, 0}, {1, 1}, {2, 2}, {2, 3}};
        for (const auto& [i, j] : rounded) {
            tolerance[i][j] = PerspectiveRelative * std::fabs(theirs[j][i]);
        }
        expectMatches(ours, theirs, tolerance,
                      "Perspective(" + std::to_string(fovy) + ", " + std::to_string(aspect) + ", " +
                          std::to_string(zNear) + ", " + std::to_string(zFar) + ")");
    }
}

// The camera frame is built with cross and normalize. Each component of a
// cross product is one difference of two products: within 2 epsilons of the
// larger product's magnitude. A normalized component is within 4 epsilons.
TEST(AlgebraGlmCrossCheck, CrossAndNormalize) {
    RandomFloats random(5);
    for (int n = 0; n < Samples; ++n) {
        const vec4 a = random.vector(-100, 100);
        const vec4 b = random.vector(-100, 100);
        const glm::vec3 ga(a.x, a.y, a.z), gb(b.x, b.y, b.z);

        const vec3 c = cross(a, b);
        const glm::vec3 gc = glm::cross(ga, gb);
        const float tc[3] = {
            std::fmax(std::fabs(a.y * b.z), std::fabs(a.z * b.y)),
            std::fmax(std::fabs(a.z * b.x), std::fabs(a.x * b.z)),
            std::fmax(std::fabs(a.x * b.y), std::fabs(a.y * b.x)),
        };
        ASSERT_NEAR(c.x, gc.x, 2 * FLT_EPSILON * tc[0]);
        ASSERT_NEAR(c.y, gc.y, 2 * FLT_EPSILON * tc[1]);
        ASSERT_NEAR(c.z, gc.z, 2 * FLT_EPSILON * tc[2]);

        const vec4 u = normalize(a);
        const glm::vec4 gu = glm::normalize(glm::vec4(a.x, a.y, a.z, a.w));
        for (int i = 0; i < 4; ++i) {
            ASSERT_NEAR(u[i], gu[i], 4 * FLT_EPSILON) << "normalize, component " << i;
        }
    }
}
