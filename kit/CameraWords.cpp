#include "CameraWords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const double Pi = 3.14159265358979323846;

using V3 = std::array<double, 3>;
using M3 = std::array<V3, 3>;  // m[i] is row i

bool finite(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// "NaN", "an infinity" or "NaN and an infinity" in values; "" if all are finite.
std::string nonFiniteWords(const double* values, int count) {
    bool nan = false, inf = false;
    for (int i = 0; i < count; ++i) {
        nan = nan || std::isnan(values[i]);
        inf = inf || std::isinf(values[i]);
    }
    return nan && inf ? "NaN and an infinity" : nan ? "NaN" : inf ? "an infinity" : "";
}

M3 block(const std::array<double, 16>& m) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[4 * i + j];
    return r;
}

// a * b^T and a^T * b.
M3 timesTransposed(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[j][0] + a[i][1] * b[j][1] + a[i][2] * b[j][2];
    return r;
}
M3 transposedTimes(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[0][i] * b[0][j] + a[1][i] * b[1][j] + a[2][i] * b[2][j];
    return r;
}

double length(const V3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Whether the rows are unit length, and whether they are perpendicular to each other: the
// diagonal and the rest of r * r^T, against 1 and 0.
bool unitRows(const M3& r) {
    const M3 product = timesTransposed(r, r);
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(product[i][i] - 1.0) < 1e-3))
            return false;
    return true;
}
bool perpendicularRows(const M3& r) {
    const M3 product = timesTransposed(r, r);
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (!(std::fabs(product[i][j]) < 1e-3))
                return false;
    return true;
}
bool isOrthonormal(const M3& r) { return unitRows(r) && perpendicularRows(r); }

double determinant(const M3& r) {
    return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
           r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
           r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

// A rotation: orthonormal, and no mirror (whose determinant is -1).
bool isRotation(const M3& r) { return isOrthonormal(r) && determinant(r) > 0; }

std::string str(const V3& v) { return "(" + num(v[0]) + ", " + num(v[1]) + ", " + num(v[2]) + ")"; }

std::string row4(const std::array<double, 16>& m, int row) {
    return "(" + num(m[4 * row]) + ", " + num(m[4 * row + 1]) + ", " + num(m[4 * row + 2]) + ", " +
           num(m[4 * row + 3]) + ")";
}

// Which way the picture goes for a turn about one of the camera's own axes.
const char* cameraTurnWords(int axis, bool positive) {
    static const char* words[3][2] = {
        {"turning down", "turning up"},
        {"turning left", "turning right"},
        {"the picture turning clockwise", "the picture turning counter-clockwise"}};
    return words[axis][positive ? 1 : 0];
}

// Angle (degrees, 0 to 180) and unit axis of a rotation.
void angleAxis(const M3& r, double& angle, V3& axis) {
    // The trace gives the cosine of the angle, the skew part twice its sine times the
    // axis; atan2 of the two stays accurate for small angles too.
    const double trace = r[0][0] + r[1][1] + r[2][2];
    axis = {r[2][1] - r[1][2], r[0][2] - r[2][0], r[1][0] - r[0][1]};
    angle = std::atan2(length(axis) / 2, (trace - 1) / 2) * 180 / Pi;
    if (length(axis) < 1e-9)  // a half turn: the symmetric part holds the axis
        axis = {std::sqrt(std::max(0.0, (r[0][0] + 1) / 2)),
                std::sqrt(std::max(0.0, (r[1][1] + 1) / 2)),
                std::sqrt(std::max(0.0, (r[2][2] + 1) / 2))};
    const double l = length(axis);
    if (l > 0)
        axis = {axis[0] / l, axis[1] / l, axis[2] / l};
}

// The index of the coordinate axis `v` lies along (within 2.5 degrees), or -1.
int principal(const V3& v) {
    const double l = length(v);
    for (int i = 0; i < 3; ++i)
        if (l > 0 && std::fabs(v[i]) / l > 0.999)
            return i;
    return -1;
}

const char* const AxisNames[3] = {"x", "y", "z"};
const char* const CameraAxisNames[3] = {"u", "v", "n"};

std::string describeTurn(const CameraState& before, const CameraState& after) {
    const M3 b = block(before.rotation), a = block(after.rotation);
    const M3 inCamera = timesTransposed(a, b);  // after = inCamera * before
    double angle;
    V3 axis;
    angleAxis(inCamera, angle, axis);
    if (angle < 0.01)
        return "no turn";
    const int cameraAxis = principal(axis);
    if (cameraAxis >= 0) {
        const bool positive = axis[cameraAxis] > 0;
        return "a turn of " + degrees(angle) + " about the camera's own " + AxisNames[cameraAxis] +
               " axis (" + cameraTurnWords(cameraAxis, positive) + ")";
    }
    double worldAngle;
    V3 worldAxis;
    angleAxis(transposedTimes(b, a), worldAngle, worldAxis);  // after = before * inWorld
    const int world = principal(worldAxis);
    if (world >= 0) {
        // The turn of the world as the camera sees it: counter-clockwise, seen from the
        // axis' positive end, for a positive angle.
        static const char* const seenFrom[3] = {"seen from +x", "seen from above", "seen from +z"};
        return "a turn of " + degrees(worldAxis[world] > 0 ? worldAngle : -worldAngle) +
               " about the world's " + AxisNames[world] + " axis (the world turning " +
               (worldAxis[world] > 0 ? "counter-clockwise " : "clockwise ") + seenFrom[world] + ")";
    }
    return "a turn of " + degrees(angle) + " about the camera's axis " + str(axis) +
           " (in u, v, n)";
}

std::string describeMove(const CameraState& before, const CameraState& after) {
    if (!finite(after.eye.data(), 3))
        return "the eye holding " + nonFiniteWords(after.eye.data(), 3) + ": (" +
               num(after.eye[0]) + ", " + num(after.eye[1]) + ", " + num(after.eye[2]) + ")";
    const V3 move = {after.eye[0] - before.eye[0], after.eye[1] - before.eye[1],
                     after.eye[2] - before.eye[2]};
    const double distance = length(move);
    if (distance < 1e-3)
        return "the eye did not move";
    const M3 b = block(before.rotation);
    const V3 inCamera = {b[0][0] * move[0] + b[0][1] * move[1] + b[0][2] * move[2],
                         b[1][0] * move[0] + b[1][1] * move[1] + b[1][2] * move[2],
                         b[2][0] * move[0] + b[2][1] * move[1] + b[2][2] * move[2]};
    const int cameraAxis = isRotation(b) ? principal(inCamera) : -1;
    if (cameraAxis >= 0)
        return "the eye moved " + units(distance) + " along " +
               (inCamera[cameraAxis] < 0 ? "-" : "+") + CameraAxisNames[cameraAxis];
    const int world = principal(move);
    if (world >= 0)
        return "the eye moved " + units(distance) + " along the world's " +
               (move[world] < 0 ? "-" : "+") + AxisNames[world] + " axis";
    std::string words = "the eye moved by " + str(move);
    if (isRotation(b))
        words += ", that is " + num(inCamera[0]) + " along u, " + num(inCamera[1]) +
                 " along v and " + num(inCamera[2]) + " along n";
    return words;
}

}  // namespace

std::string num(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "infinity" : "-infinity";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    if (s == "-0")
        s = "0";
    return s;
}

bool sameCamera(const CameraState& a, const CameraState& b, const Tolerance& tolerance) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.eye[i] - b.eye[i]) <= tolerance.position))
            return false;
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.rotation[i] - b.rotation[i]) <= tolerance.rotation))
            return false;
    return true;
}

bool sameView(const CameraState& a, const CameraState& b, const Tolerance& tolerance) {
    if (a.haveView != b.haveView)
        return false;
    if (!a.haveView)
        return true;
    for (int i = 0; i < 16; ++i) {
        const double allowed = i % 4 == 3 ? tolerance.position : tolerance.rotation;
        if (!(std::fabs(a.view[i] - b.view[i]) <= allowed))
            return false;
    }
    return true;
}

std::string describeRows(const CameraState& s) {
    return "u = " + row4(s.rotation, 0) + ", v = " + row4(s.rotation, 1) +
           ", n = " + row4(s.rotation, 2) + ", row 3 = " + row4(s.rotation, 3);
}

std::string rotationFault(const CameraState& s) {
    const std::string nonFinite = nonFiniteWords(s.rotation.data(), 16);
    if (!nonFinite.empty())
        return "viewRotation holding " + nonFinite + " (" + describeRows(s) + ")";
    std::vector<std::string> faults;
    const auto unit = [&](int i, int j) {
        return std::fabs(s.rotation[4 * i + j] - (i == j ? 1.0 : 0.0)) < 1e-4;
    };
    if (!(unit(3, 0) && unit(3, 1) && unit(3, 2) && unit(3, 3)))
        faults.push_back("row 3 of viewRotation is " + row4(s.rotation, 3) + ", not (0, 0, 0, 1)");
    if (!(unit(0, 3) && unit(1, 3) && unit(2, 3) && unit(3, 3)))
        faults.push_back("column 3 of viewRotation (the w of u, v and n) is (" +
                         num(s.rotation[3]) + ", " + num(s.rotation[7]) + ", " +
                         num(s.rotation[11]) + ", " + num(s.rotation[15]) + "), not (0, 0, 0, 1)");
    const M3 rows = block(s.rotation);
    const M3 dots = timesTransposed(rows, rows);
    const std::string lengths = "their lengths are " + num(std::sqrt(dots[0][0])) + ", " +
                                num(std::sqrt(dots[1][1])) + " and " + num(std::sqrt(dots[2][2]));
    const std::string products =
        "u.v = " + num(dots[0][1]) + ", u.n = " + num(dots[0][2]) + " and v.n = " + num(dots[1][2]);
    const std::string rowsText = " (" + describeRows(s) + ")";
    if (!unitRows(rows) && !perpendicularRows(rows))
        faults.push_back(
            "u, v and n are neither unit length nor perpendicular to each other, as the rows of "
            "a rotation are: " +
            lengths + ", " + products + rowsText);
    else if (!unitRows(rows))
        faults.push_back("u, v and n are perpendicular to each other but not unit length: " +
                         lengths + ", where the rows of a rotation have length 1" + rowsText);
    else if (!perpendicularRows(rows))
        faults.push_back("u, v and n are unit length but not perpendicular to each other: " +
                         products + ", where the rows of a rotation give 0" + rowsText);
    else if (!isRotation(block(s.rotation)))
        faults.push_back(
            "u, v and n make a mirrored (left-handed) frame: u x v is -n, not n, so the picture "
            "is seen in a mirror (" +
            describeRows(s) + ")");
    std::string words;
    for (size_t i = 0; i < faults.size(); ++i)
        words += (i == 0 ? "" : "; ") + faults[i];
    return words;
}

std::string describeChange(const CameraState& before, const CameraState& after) {
    const std::string fault = rotationFault(after);
    if (!fault.empty() && !finite(after.rotation.data(), 16))
        return fault + ", and " + describeMove(before, after);
    if (!fault.empty() && !isRotation(block(after.rotation)))
        return fault + ", and " + describeMove(before, after);
    std::string words = describeTurn(before, after) + " and " + describeMove(before, after);
    if (!fault.empty())
        words += "; also " + fault;
    return words;
}

std::string matrixText(const std::array<double, 16>& m) {
    std::string text = "[";
    for (int i = 0; i < 16; ++i)
        text += num(m[i]) + (i == 15 ? "]" : i % 4 == 3 ? "; " : " ");
    return text;
}

std::string describeView(const CameraState& seen, const CameraState& expected,
                         const CameraState& starter, const Tolerance& tolerance) {
    if (!seen.haveView)
        return "no view matrix in that frame: display did not reach its line observeView(mv), "
               "which shows the check the matrix the world is drawn through";
    const std::string nonFinite = nonFiniteWords(seen.view.data(), 16);
    if (!nonFinite.empty())
        return "a view matrix holding " + nonFinite + ": " + matrixText(seen.view);
    if (sameView(seen, starter, tolerance))
        return "the marker's own matrix " + matrixText(seen.view) +
               " again: the world is drawn around the marker cube, as in the starter";
    // Its parts: the turn (the upper 3 x 3), the translation (column 3 above row 3), row 3.
    bool turnRight = true, moveRight = true, row3Right = true;
    for (int i = 0; i < 16; ++i) {
        const bool translation = i % 4 == 3 && i < 12;
        const double allowed = i % 4 == 3 ? tolerance.position : tolerance.rotation;
        bool& right = i >= 12 ? row3Right : translation ? moveRight : turnRight;
        right = right && std::fabs(seen.view[i] - expected.view[i]) <= allowed;
    }
    if (turnRight && !row3Right) {
        const std::string row3 = "(" + num(seen.view[12]) + ", " + num(seen.view[13]) + ", " +
                                 num(seen.view[14]) + ", " + num(seen.view[15]) + ")";
        if (moveRight)
            return "the turn of viewRotation and the translation in the view matrix, but its row "
                   "3 is " +
                   row3 + ", not (0, 0, 0, 1): " + matrixText(seen.view);
        // The translation that should be in column 3, put in row 3 instead?
        bool moved = true;
        for (int i = 0; i < 3; ++i)
            moved = moved &&
                    std::fabs(seen.view[12 + i] - expected.view[4 * i + 3]) <= tolerance.position;
        const std::string which = moved ? " (row 3 holds the right one, in the wrong place)" : "";
        return "the turn of viewRotation in the view matrix, but a translation in its row 3, " +
               row3 +
               ", where a view matrix has (0, 0, 0, 1): the translation belongs in column 3" +
               which + ": " + matrixText(seen.view);
    }
    if (turnRight && !moveRight) {
        bool minusEye = true;
        for (int i = 0; i < 3; ++i)
            minusEye =
                minusEye && std::fabs(seen.view[4 * i + 3] + seen.eye[i]) <= tolerance.position;
        const std::string column =
            "(" + num(seen.view[3]) + ", " + num(seen.view[7]) + ", " + num(seen.view[11]) + ")";
        if (minusEye)
            return "the turn of viewRotation in the view matrix, but its translation column is " +
                   column +
                   ", minus the eye itself: the world is moved by the eye's position without that "
                   "move being "
                   "turned with the camera, so the eye does not come to the origin";
        return "the turn of viewRotation in the view matrix, but the translation column " + column +
               ", which does not bring the eye to the origin (" + matrixText(seen.view) + ")";
    }
    if (!turnRight)
        return "a view matrix whose turn is not that of viewRotation: " + matrixText(seen.view);
    return "the view matrix " + matrixText(seen.view);
}

std::string degrees(double value) {
    const std::string n = num(value);
    return n + (n == "1" || n == "-1" ? " degree" : " degrees");
}

std::string units(double value) {
    const std::string n = num(value);
    return n + (n == "1" || n == "-1" ? " unit" : " units");
}
