// CameraWords: how the check compares the camera states a probe build reports (Camera.h)
// and the words it uses to say how one state differs from another.
//
// It only reads, compares and describes numbers; it knows nothing of how the program
// computes them. A change is described in the camera's own terms where it is one: "a
// turn of 1 degree about the camera's own x axis (turning up)", "the eye moved 1 unit
// along -n"; or about a world axis when it is one of those instead.
#pragma once

#include "Camera.h"

#include <array>
#include <string>

// Tolerances of a comparison: per rotation entry, and per position coordinate (world
// units).
//
// Measured, as the largest distance of a case from the recorded full program for correct
// solutions written differently (double precision throughout, turns by Rodrigues' formula,
// glm with its general inverse, a hand-made inverse, Gram-Schmidt, reassociated products)
// and the smallest for the nearest faulty ones, over the fixed cases and those of 16 seeds:
//   - rotation entries: correct ones at most 4.2e-7; the nearest fault 4.2e-3 (one press
//     turning about the world's y axis instead of the camera's, on a camera tilted 6.6
//     degrees). 4e-5 lies about 100 times from either.
//   - position coordinates: correct ones at most 1.0e-3 (float tumbles about the point 30
//     units ahead, over three drags and a turn between them); the nearest fault whose
//     rotation is right 0.5 (a pan of 5 pixels the wrong way). 2e-2 lies 20 to 25 times
//     from either.
struct Tolerance {
    double rotation = 4e-5;
    double position = 2e-2;
};

// Same camera: eye (x, y, z) and all 16 entries of viewRotation within the tolerance;
// NaN never matches.
bool sameCamera(const CameraState& a, const CameraState& b, const Tolerance& tolerance);
// Same view upload (both missing, or all 16 entries within the tolerance).
bool sameView(const CameraState& a, const CameraState& b, const Tolerance& tolerance);

// How `after` differs from `before`: the turn of viewRotation and the move of the eye, or
// what makes the state unreadable (NaN, infinities, a row 3 or column 3 that is not
// (0, 0, 0, 1), a matrix that is no rotation).
std::string describeChange(const CameraState& before, const CameraState& after);
// The rows of viewRotation in words: "u = (1, 0, 0, 0), v = (...), n = (...), row 3 = (...)".
std::string describeRows(const CameraState& state);
// What is wrong with viewRotation as a camera rotation ("" if nothing): NaN, infinities,
// row 3 or column 3 not (0, 0, 0, 1), the upper 3 x 3 block no rotation.
std::string rotationFault(const CameraState& state);
// The view upload of `seen` in words, against the recorded `expected` one and the one
// the starter makes (`starter`).
std::string describeView(const CameraState& seen, const CameraState& expected,
                         const CameraState& starter, const Tolerance& tolerance);
// A matrix in words: "[1 0 0 0; 0 0.894 -0.447 -2.236; ...]".
std::string matrixText(const std::array<double, 16>& m);
// "1", "-0.447", "nan": three decimals at most, no trailing zeros, no "-0".
std::string num(double value);
// An amount with its unit: "1 degree", "2.5 degrees"; "1 unit", "0.75 units".
std::string degrees(double value);
std::string units(double value);
