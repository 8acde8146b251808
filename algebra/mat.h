// mat.h: the 4 x 4 matrix mat4 and the transform builders.
//
// Part of the Kovra algebra; include "Kovra.h" rather than this header.
//
// How to read every matrix in this program:
//   - A mat4 is stored row-major: m[i] is row i, m[i][j] is row i, column j,
//     and the 16 floats lie in memory row after row.
//   - Points and directions are column vectors, transformed as M * p.
//     A point has w = 1, a direction w = 0, so translation (kept in column 3:
//     m[0][3], m[1][3], m[2][3]) moves points but not directions.
//   - Transforms compose on the right: `mv = mv * T` applies T to the
//     geometry first, then the old mv.
//   - Every angle is in degrees. A positive angle turns counter-clockwise when
//     seen from the positive end of the axis looking at the origin.
//   - Upload: glUniformMatrix4fv(location, 1, GL_TRUE, m). The transpose flag
//     GL_TRUE tells OpenGL the 16 floats are row-major, so the shader gets the
//     matrix exactly as built here and `projection * model_view * vPosition`
//     works on column vectors. A vec4 goes up with glUniform4fv(location, 1, v).
#ifndef KOVRA_MAT_H
#define KOVRA_MAT_H

#include "vec.h"

#include <cmath>

namespace Kovra {

class mat4 {
    vec4 _m[4];  // the four rows

public:
    // d on the main diagonal, 0 elsewhere: mat4(1.0) is the identity.
    explicit mat4(GLfloat d = GLfloat(1.0)) {
        _m[0].x = d;
        _m[1].y = d;
        _m[2].z = d;
        _m[3].w = d;
    }

    mat4(const vec4& a, const vec4& b, const vec4& c, const vec4& d) {
        _m[0] = a;
        _m[1] = b;
        _m[2] = c;
        _m[3] = d;
    }

    // The 16 arguments run down column 0 first, then column 1, and so on:
    // m_ij goes to row i, column j.
    mat4(GLfloat m00, GLfloat m10, GLfloat m20, GLfloat m30, GLfloat m01, GLfloat m11, GLfloat m21,
         GLfloat m31, GLfloat m02, GLfloat m12, GLfloat m22, GLfloat m32, GLfloat m03, GLfloat m13,
         GLfloat m23, GLfloat m33) {
        _m[0] = vec4(m00, m01, m02, m03);
        _m[1] = vec4(m10, m11, m12, m13);
        _m[2] = vec4(m20, m21, m22, m23);
        _m[3] = vec4(m30, m31, m32, m33);
    }

    mat4(const mat4& m) = default;
    mat4& operator=(const mat4& m) = default;

    vec4& operator[](int i) { return _m[i]; }
    const vec4& operator[](int i) const { return _m[i]; }

    mat4 operator+(const mat4& m) const {
        return mat4(_m[0] + m[0], _m[1] + m[1], _m[2] + m[2], _m[3] + m[3]);
    }
    mat4 operator-(const mat4& m) const {
        return mat4(_m[0] - m[0], _m[1] - m[1], _m[2] - m[2], _m[3] - m[3]);
    }
    mat4 operator*(GLfloat s) const { return mat4(_m[0] * s, _m[1] * s, _m[2] * s, _m[3] * s); }
    mat4 operator/(GLfloat s) const {
        GLfloat r = GLfloat(1.0) / s;
        return *this * r;
    }

    // The two products are written row by row, without loops, in whole vec4 operations,
    // so that the compiler can keep each row in one vector register and do the four
    // columns of a row in one instruction, at -O2 as well as at -O3. Each sum still runs
    // exactly as written out by element, term by term in order, so the results are the
    // same to the last bit on every input:
    //   a * b:  result[i][j] = 0.0 + a[i][0] * b[0][j] + a[i][1] * b[1][j]
    //                              + a[i][2] * b[2][j] + a[i][3] * b[3][j]
    //           so row i of the result is b's rows weighted by row i of a, added to a
    //           row of zeros in order (b[k] * a[i][k] is the same float as
    //           a[i][k] * b[k]). The 0.0 start is part of the result: 0.0 + -0.0 is
    //           +0.0, so it cannot be left out.
    //   m * v:  result[i] = m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w
    //           so the result is m's columns weighted by v's components, added in order.
    //           A row-major matrix has to gather its columns from the rows first.
    mat4 operator*(const mat4& b) const {
        const vec4 zero(0.0);
        const vec4& a0 = _m[0];
        const vec4& a1 = _m[1];
        const vec4& a2 = _m[2];
        const vec4& a3 = _m[3];
        return mat4((((zero + b[0] * a0.x) + b[1] * a0.y) + b[2] * a0.z) + b[3] * a0.w,
                    (((zero + b[0] * a1.x) + b[1] * a1.y) + b[2] * a1.z) + b[3] * a1.w,
                    (((zero + b[0] * a2.x) + b[1] * a2.y) + b[2] * a2.z) + b[3] * a2.w,
                    (((zero + b[0] * a3.x) + b[1] * a3.y) + b[2] * a3.z) + b[3] * a3.w);
    }

    vec4 operator*(const vec4& v) const {
        const vec4 column0(_m[0].x, _m[1].x, _m[2].x, _m[3].x);
        const vec4 column1(_m[0].y, _m[1].y, _m[2].y, _m[3].y);
        const vec4 column2(_m[0].z, _m[1].z, _m[2].z, _m[3].z);
        const vec4 column3(_m[0].w, _m[1].w, _m[2].w, _m[3].w);
        return ((column0 * v.x + column1 * v.y) + column2 * v.z) + column3 * v.w;
    }

    mat4& operator+=(const mat4& m) {
        *this = *this + m;
        return *this;
    }
    mat4& operator-=(const mat4& m) {
        *this = *this - m;
        return *this;
    }
    mat4& operator*=(GLfloat s) {
        *this = *this * s;
        return *this;
    }
    mat4& operator*=(const mat4& m) {
        *this = *this * m;
        return *this;
    }
    mat4& operator/=(GLfloat s) {
        *this = *this / s;
        return *this;
    }

    // The 16 floats, row-major: upload with the transpose flag GL_TRUE.
    operator const GLfloat*() const { return &_m[0].x; }
    operator GLfloat*() { return &_m[0].x; }
};

inline mat4 operator*(GLfloat s, const mat4& m) { return m * s; }

inline mat4 transpose(const mat4& A) {
    mat4 result(0.0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            result[i][j] = A[j][i];
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Transform builders. Angles in degrees; sine, cosine and tangent are taken
// in double precision on the single-precision angle and stored as floats, so
// a quarter turn is exact only to float rounding (cos 90 is about -4.4e-8).
// ---------------------------------------------------------------------------

inline mat4 RotateX(GLfloat theta) {
    GLfloat angle = theta * DegreesToRadians;
    GLfloat c = GLfloat(std::cos(double(angle)));
    GLfloat s = GLfloat(std::sin(double(angle)));
    mat4 r;
    r[1][1] = c;
    r[1][2] = -s;
    r[2][1] = s;
    r[2][2] = c;
    return r;
}

inline mat4 RotateY(GLfloat theta) {
    GLfloat angle = theta * DegreesToRadians;
    GLfloat c = GLfloat(std::cos(double(angle)));
    GLfloat s = GLfloat(std::sin(double(angle)));
    mat4 r;
    r[0][0] = c;
    r[0][2] = s;
    r[2][0] = -s;
    r[2][2] = c;
    return r;
}

inline mat4 RotateZ(GLfloat theta) {
    GLfloat angle = theta * DegreesToRadians;
    GLfloat c = GLfloat(std::cos(double(angle)));
    GLfloat s = GLfloat(std::sin(double(angle)));
    mat4 r;
    r[0][0] = c;
    r[0][1] = -s;
    r[1][0] = s;
    r[1][1] = c;
    return r;
}

inline mat4 Translate(GLfloat x, GLfloat y, GLfloat z) {
    mat4 t;
    t[0][3] = x;
    t[1][3] = y;
    t[2][3] = z;
    return t;
}

// The w component of v is ignored.
inline mat4 Translate(const vec4& v) { return Translate(v.x, v.y, v.z); }

inline mat4 Scale(GLfloat x, GLfloat y, GLfloat z) {
    mat4 s;
    s[0][0] = x;
    s[1][1] = y;
    s[2][2] = z;
    return s;
}

// Symmetric perspective frustum. fovy: full vertical field of view in
// degrees; aspect: width / height; zNear, zFar: positive distances along the
// viewing direction -z. Eye-space depth zNear maps to -1, zFar to +1.
inline mat4 Perspective(GLfloat fovy, GLfloat aspect, GLfloat zNear, GLfloat zFar) {
    GLfloat halfAngle = fovy * DegreesToRadians / GLfloat(2.0);
    GLfloat top = GLfloat(std::tan(double(halfAngle)) * zNear);
    GLfloat right = top * aspect;

    mat4 p(0.0);
    p[0][0] = zNear / right;
    p[1][1] = zNear / top;
    p[2][2] = -(zFar + zNear) / (zFar - zNear);
    p[2][3] = GLfloat(-2.0) * zFar * zNear / (zFar - zNear);
    p[3][2] = GLfloat(-1.0);
    return p;
}

}  // namespace Kovra

#endif  // KOVRA_MAT_H
