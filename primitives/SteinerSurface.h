// SteinerSurface.h: the surface map and parameter grid shared by Steiner
// and WireSteiner.
//
// A point (X, Y, Z) = (r cos t, r sin t, sqrt(1 - r^2)) of the upper unit
// hemisphere maps to (XY, YZ, ZX):
//     S(r, t) = (r^2 sin t cos t,  r sqrt(1 - r^2) sin t,  r sqrt(1 - r^2) cos t, 1)
// with r in [0, 1] and t in [0, 2 pi]. Every coordinate lies in [-0.5, 0.5].
#ifndef STEINERSURFACE_H
#define STEINERSURFACE_H

#include "Kovra.h"

#include <algorithm>
#include <cmath>

// S(r, t) for float r and t, computed in double precision and stored as floats.
inline vec4 steinerPoint(float r, float t) {
    double rd = r;
    double td = t;
    // r never exceeds 1 on the grid, but a rounded r of 1 + epsilon must not
    // turn the square root into NaN.
    double z = std::sqrt(std::max(0.0, 1.0 - rd * rd));
    return vec4(float(rd * rd * std::sin(td) * std::cos(td)), float(rd * z * std::sin(td)),
                float(rd * z * std::cos(td)), 1.0);
}

// The grid steps: dr = 1 / rDivisions, dt = 2 pi / tDivisions, each
// computed in double precision and stored as a float. Grid value i is the
// float product i * step; the angle grid does not wrap, so the last column
// is tDivisions * dt, 2 pi only up to float rounding.
inline float steinerRadiusStep(int rDivisions) { return float(1.0 / rDivisions); }
inline float steinerAngleStep(int tDivisions) { return float(TwoPi / tDivisions); }

// The four corners of grid cell (ri, ti), named as in the sketch of Steiner.h:
// v0 = S(r_ri, t_ti), v1 = S(r_ri+1, t_ti), v2 = S(r_ri+1, t_ti+1), v3 = S(r_ri, t_ti+1).
struct SteinerCell {
    vec4 v0, v1, v2, v3;
};

inline SteinerCell steinerCell(int ri, int ti, float dr, float dt) {
    float r0 = ri * dr, r1 = (ri + 1) * dr;
    float t0 = ti * dt, t1 = (ti + 1) * dt;
    return SteinerCell{steinerPoint(r0, t0), steinerPoint(r1, t0), steinerPoint(r1, t1),
                       steinerPoint(r0, t1)};
}

#endif  // STEINERSURFACE_H
