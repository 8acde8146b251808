// vec.h: the small vector types vec2, vec3 and vec4.
//
// Part of the Kovra algebra; include "Kovra.h" rather than this header.
// All components are 32-bit floats (GLfloat), stored one after the other, so
// a pointer to x reaches every component: that is what the pointer
// conversions hand to OpenGL. Vectors are plain values: copy them freely.
// A point carries w = 1 and a direction w = 0.
#ifndef KOVRA_VEC_H
#define KOVRA_VEC_H

#include <GL/glew.h>

#include <cmath>

namespace Kovra {

// ---------------------------------------------------------------------------
// vec2
// ---------------------------------------------------------------------------
struct vec2 {
    // Indexing and the pointer conversions count from x, so the declaration order is part of the
    // interface: a member added before y would change what v[1] reads.
    GLfloat x;
    GLfloat y;

    // Not explicit, so a lone number converts wherever a vec2 is expected and fills both
    // components: vec2(2.0) is (2, 2).
    constexpr vec2(GLfloat s = GLfloat(0.0)) : x(s), y(s) {}
    constexpr vec2(GLfloat x, GLfloat y) : x(x), y(y) {}
    vec2(const vec2& v) = default;
    vec2& operator=(const vec2& v) = default;

    // No range check: i must be 0 or 1. On a const vector the overload below returns a copy, so
    // nothing can be written through it.
    GLfloat& operator[](int i) { return *(&x + i); }
    GLfloat operator[](int i) const { return *(&x + i); }

    vec2 operator-() const { return vec2(-x, -y); }
    vec2 operator+(const vec2& v) const { return vec2(x + v.x, y + v.y); }
    vec2 operator-(const vec2& v) const { return vec2(x - v.x, y - v.y); }
    vec2 operator*(GLfloat s) const { return vec2(x * s, y * s); }
    vec2 operator*(const vec2& v) const { return vec2(x * v.x, y * v.y); }
    vec2 operator/(GLfloat s) const {
        // A zero s is not caught: r becomes infinite, so (1, 0) / 0 gives (infinity, NaN), since 0
        // times infinity is NaN.
        GLfloat r = GLfloat(1.0) / s;
        return *this * r;
    }

    vec2& operator+=(const vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    vec2& operator-=(const vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    // s is a copy, so v *= v.x scales y by the old x: (2, 3) becomes (4, 6).
    vec2& operator*=(GLfloat s) {
        x *= s;
        y *= s;
        return *this;
    }
    vec2& operator*=(const vec2& v) {
        x *= v.x;
        y *= v.y;
        return *this;
    }
    // Goes through operator/, so v /= s and v = v / s round alike.
    vec2& operator/=(GLfloat s) {
        *this = *this / s;
        return *this;
    }

    // The pointer aims into this vector's own storage and is valid only while the vector lives;
    // don't keep one taken from a temporary.
    operator const GLfloat*() const { return &x; }
    operator GLfloat*() { return &x; }
};

inline vec2 operator*(GLfloat s, const vec2& v) { return v * s; }

// ---------------------------------------------------------------------------
// vec3
// ---------------------------------------------------------------------------
struct vec3 {
    GLfloat x;
    GLfloat y;
    GLfloat z;

    constexpr vec3(GLfloat s = GLfloat(0.0)) : x(s), y(s), z(s) {}
    constexpr vec3(GLfloat x, GLfloat y, GLfloat z) : x(x), y(y), z(z) {}
    vec3(const vec3& v) = default;
    constexpr vec3(const vec2& v, GLfloat z) : x(v.x), y(v.y), z(z) {}
    vec3& operator=(const vec3& v) = default;

    // i must be 0, 1 or 2; nothing checks it.
    GLfloat& operator[](int i) { return *(&x + i); }
    GLfloat operator[](int i) const { return *(&x + i); }

    vec3 operator-() const { return vec3(-x, -y, -z); }
    vec3 operator+(const vec3& v) const { return vec3(x + v.x, y + v.y, z + v.z); }
    vec3 operator-(const vec3& v) const { return vec3(x - v.x, y - v.y, z - v.z); }
    vec3 operator*(GLfloat s) const { return vec3(x * s, y * s, z * s); }
    // Component by component, giving another vector; the scalar product is dot.
    vec3 operator*(const vec3& v) const { return vec3(x * v.x, y * v.y, z * v.z); }
    // One reciprocal, then a multiplication: v / s equals v * (1 / s) exactly.
    vec3 operator/(GLfloat s) const {
        GLfloat r = GLfloat(1.0) / s;
        return *this * r;
    }

    vec3& operator+=(const vec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    vec3& operator-=(const vec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    vec3& operator*=(GLfloat s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    vec3& operator*=(const vec3& v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }
    vec3& operator/=(GLfloat s) {
        *this = *this / s;
        return *this;
    }

    operator const GLfloat*() const { return &x; }
    operator GLfloat*() { return &x; }
};

inline vec3 operator*(GLfloat s, const vec3& v) { return v * s; }

inline GLfloat dot(const vec3& u, const vec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

// The squares are summed in single precision, so a component beyond about 1.8e19 overflows to an
// infinite length. For (3, 4, 0) the sum is 25 and the length 5.
inline GLfloat length(const vec3& v) { return std::sqrt(dot(v, v)); }

// v must not be zero: its length 0 gives an infinite reciprocal, and every component comes out
// NaN.
inline vec3 normalize(const vec3& v) { return v / length(v); }

// ---------------------------------------------------------------------------
// vec4
// ---------------------------------------------------------------------------
struct vec4 {
    // mat4 hands OpenGL a pointer to its first row's x and counts on 16 consecutive floats, so a
    // vec4 must stay exactly these four floats, without extra members or padding.
    GLfloat x;
    GLfloat y;
    GLfloat z;
    GLfloat w;

    // vec4() is (0, 0, 0, 0), so arrays of vec4 start zeroed.
    constexpr vec4(GLfloat s = GLfloat(0.0)) : x(s), y(s), z(s), w(s) {}
    constexpr vec4(GLfloat x, GLfloat y, GLfloat z, GLfloat w) : x(x), y(y), z(z), w(w) {}
    vec4(const vec4& v) = default;
    // The caller states w: calcUVN passes 0.0 to turn a cross product back into a direction.
    constexpr vec4(const vec3& v, GLfloat w) : x(v.x), y(v.y), z(v.z), w(w) {}
    constexpr vec4(const vec2& v, GLfloat z, GLfloat w) : x(v.x), y(v.y), z(z), w(w) {}
    vec4& operator=(const vec4& v) = default;

    GLfloat& operator[](int i) { return *(&x + i); }
    GLfloat operator[](int i) const { return *(&x + i); }

    // w changes sign too, so a negated point has w = -1. Translate(-eye) is unaffected because it
    // reads only x, y and z.
    vec4 operator-() const { return vec4(-x, -y, -z, -w); }
    vec4 operator+(const vec4& v) const { return vec4(x + v.x, y + v.y, z + v.z, w + v.w); }
    // w is subtracted as well: point minus point gives w = 0, a direction, and point minus
    // direction keeps w = 1.
    vec4 operator-(const vec4& v) const { return vec4(x - v.x, y - v.y, z - v.z, w - v.w); }
    // Scaling includes w, which the mat4 products need because they weight whole rows and columns
    // with it. A scaled point therefore no longer has w = 1.
    vec4 operator*(GLfloat s) const { return vec4(x * s, y * s, z * s, w * s); }
    vec4 operator*(const vec4& v) const { return vec4(x * v.x, y * v.y, z * v.z, w * v.w); }
    // One reciprocal, then a multiplication: v / s equals v * (1 / s) exactly.
    vec4 operator/(GLfloat s) const {
        GLfloat r = GLfloat(1.0) / s;
        return *this * r;
    }

    vec4& operator+=(const vec4& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    vec4& operator-=(const vec4& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        w -= v.w;
        return *this;
    }
    vec4& operator*=(GLfloat s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    // v *= v is well defined, as each component is read before it alone is overwritten.
    vec4& operator*=(const vec4& v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        w *= v.w;
        return *this;
    }
    vec4& operator/=(GLfloat s) {
        *this = *this / s;
        return *this;
    }

    operator const GLfloat*() const { return &x; }
    operator GLfloat*() { return &x; }
};

inline vec4 operator*(GLfloat s, const vec4& v) { return v * s; }

// All four components take part, w included.
inline GLfloat dot(const vec4& u, const vec4& v) {
    return u.x * v.x + u.y * v.y + u.z * v.z + u.w * v.w;
}

// For a point the w of 1 counts: (3, 4, 0, 1) has length sqrt(26), not 5. Pass a direction to get
// the geometric length.
inline GLfloat length(const vec4& v) { return std::sqrt(dot(v, v)); }

// w is divided too, and a zero vector gives NaN. calcUVN uses this on vectors with w = 0, which
// stay directions.
inline vec4 normalize(const vec4& v) { return v / length(v); }

// The cross product of the x, y, z parts; both w components are ignored.
inline vec3 cross(const vec4& a, const vec4& b) {
    // The order of the arguments sets the sign: x axis (1, 0, 0) with y axis (0, 1, 0) gives (0,
    // 0, 1), and swapping them gives (0, 0, -1). Parallel inputs give the zero vector, which
    // normalize cannot handle, so the VUP and VPN given to calcUVN must not be parallel.
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace Kovra

#endif  // KOVRA_VEC_H
