// AlgebraTestUtil.h: small helpers shared by the algebra tests.
//
// Results of different types (vec2 ... mat4) are flattened into a list of
// floats, so that one table can hold rows of any type. Random inputs come
// from a seeded std::mt19937, turned into floats by our own arithmetic so
// that the same seed gives the same numbers with every standard library.
#pragma once

#include "Kovra.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline std::vector<float> floats(const vec2& v) { return {v.x, v.y}; }
inline std::vector<float> floats(const vec3& v) { return {v.x, v.y, v.z}; }
inline std::vector<float> floats(const vec4& v) { return {v.x, v.y, v.z, v.w}; }
// Row after row, read through operator[], not through the pointer.
inline std::vector<float> floats(const mat4& m) {
    std::vector<float> out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            out.push_back(m[i][j]);
        }
    }
    return out;
}
inline std::vector<float> floats(const GLfloat* p, int n) { return std::vector<float>(p, p + n); }

// Seeded random floats, uniform in [lo, hi).
class RandomFloats {
public:
    explicit RandomFloats(std::uint32_t seed) : engine_(seed) {}
    float operator()(float lo, float hi) {
        const double unit = double(engine_() >> 8) / double(1u << 24);  // [0, 1)
        return float(lo + (double(hi) - lo) * unit);
    }
    vec4 vector(float lo, float hi) {
        return vec4((*this)(lo, hi), (*this)(lo, hi), (*this)(lo, hi), (*this)(lo, hi));
    }
    mat4 matrix(float lo, float hi) {
        return mat4(vector(lo, hi), vector(lo, hi), vector(lo, hi), vector(lo, hi));
    }

private:
    std::mt19937 engine_;
};
