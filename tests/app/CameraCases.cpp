#include "CameraCases.h"

#include "GlTrace.h"
#include "TarnikApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

// ---- A little double-precision algebra for the expectations ---------------------------
// Kept apart from the program's own algebra on purpose: the expected values must not
// share a fault with the code they check.

const double Pi = 3.14159265358979323846;
const double RotationTolerance = 1e-4;  // per matrix entry, about 0.006 degrees
const double PositionTolerance = 1e-3;  // world units
const double MarkerDistance = 30.0;     // the marker and the second tumble point, ahead

struct V3 {
    double x = 0, y = 0, z = 0;
};

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
double length(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// Not-a-number counts as infinitely far, so that no comparison lets it pass.
double distance(V3 a, V3 b) {
    const double d = length(a - b);
    return std::isnan(d) ? HUGE_VAL : d;
}

// A 3 x 3 matrix, m[i] is row i; for a camera rotation the rows are u, v and n.
struct M3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    V3 row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
};

M3 operator*(const M3& a, const M3& b) {
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

V3 operator*(const M3& a, V3 v) {
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

M3 transpose(const M3& a) {
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

double maxDifference(const M3& a, const M3& b) {
    double d = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double e = std::fabs(a.m[i][j] - b.m[i][j]);
            d = std::isnan(e) ? HUGE_VAL : std::max(d, e);
        }
    return d;
}

// Right-handed turns by `degrees` about x, y and z: positive is counter-clockwise seen
// from the positive end of the axis.
M3 rotation(int axis, double degrees) {
    const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180);
    M3 r;
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}
M3 rotateX(double degrees) { return rotation(0, degrees); }
M3 rotateY(double degrees) { return rotation(1, degrees); }

V3 eyeOf(const CameraState& s) { return {s.eye.x, s.eye.y, s.eye.z}; }

M3 rotationOf(const CameraState& s) {
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = s.viewRotation[i][j];
    return r;
}

// The point MarkerDistance ahead of the camera, on its line of sight (along -n).
V3 pointAhead(const CameraState& s) { return eyeOf(s) - MarkerDistance * rotationOf(s).row(2); }

// ---- Words for students ---------------------------------------------------------------

// "1", "-0.447", "30": three decimals at most, no trailing zeros, no "-0".
std::string num(double value) {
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

std::string str(V3 v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }

std::string rows(const M3& r) {
    return "u = " + str(r.row(0)) + ", v = " + str(r.row(1)) + ", n = " + str(r.row(2));
}

std::string degrees(double value) {
    return num(value) + (std::fabs(std::fabs(value) - 1) < 1e-9 ? " degree" : " degrees");
}

bool isFinite(const M3& r) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(r.m[i][j]))
                return false;
    return true;
}

bool isRotation(const M3& r) { return isFinite(r) && maxDifference(r * transpose(r), M3()) < 1e-3; }

// Describes a turn `delta` about the axes of `frame` ("the camera's", "the world's"):
// "no turn", "a turn of 1 degree about the camera's x axis", "a turn of 12 degrees about
// the world's axis (0.6, 0.8, 0)".
std::string describeTurn(const M3& delta, const std::string& frame) {
    if (!isRotation(delta))
        return "a change that is no rotation";
    // The trace gives the cosine of the angle and the skew part twice its sine times the
    // axis; atan2 of the two stays accurate for small angles too.
    const double trace = delta.m[0][0] + delta.m[1][1] + delta.m[2][2];
    V3 axis = {delta.m[2][1] - delta.m[1][2], delta.m[0][2] - delta.m[2][0],
               delta.m[1][0] - delta.m[0][1]};
    const double angle = std::atan2(length(axis) / 2, (trace - 1) / 2) * 180 / Pi;
    if (angle < 0.01)
        return "no turn";
    if (length(axis) < 1e-9)  // a half turn: read the axis from the symmetric part instead
        axis = {std::sqrt(std::max(0.0, (delta.m[0][0] + 1) / 2)),
                std::sqrt(std::max(0.0, (delta.m[1][1] + 1) / 2)),
                std::sqrt(std::max(0.0, (delta.m[2][2] + 1) / 2))};
    axis = (1 / length(axis)) * axis;
    const double c[3] = {axis.x, axis.y, axis.z};
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        if (std::fabs(c[i]) > 0.999)
            return "a turn of " + degrees(c[i] > 0 ? angle : -angle) + " about " + frame + " " +
                   names[i] + " axis";
    return "a turn of " + degrees(angle) + " about " + frame + " axis " + str(axis);
}

// The turn that takes `before` to `after`, about the camera's axes (after = delta * before).
std::string cameraTurn(const CameraState& before, const CameraState& after) {
    if (!isRotation(rotationOf(after)))
        return "a viewRotation that is no rotation (" + rows(rotationOf(after)) + ")";
    return describeTurn(rotationOf(after) * transpose(rotationOf(before)), "the camera's");
}

// The same turn about the world's axes (after = before * delta).
std::string worldTurn(const CameraState& before, const CameraState& after) {
    if (!isRotation(rotationOf(after)))
        return "a viewRotation that is no rotation (" + rows(rotationOf(after)) + ")";
    return describeTurn(transpose(rotationOf(before)) * rotationOf(after), "the world's");
}

std::string eyeMove(const CameraState& before, const CameraState& after) {
    const V3 move = eyeOf(after) - eyeOf(before);
    if (!std::isfinite(length(move)))
        return "the eye at " + str(eyeOf(after));
    if (length(move) < PositionTolerance)
        return "the eye did not move";
    return "the eye moved by " + str(move) + " to " + str(eyeOf(after));
}

CheckResult pass(const std::string& note) { return {true, note}; }
CheckResult fail(const std::string& expected, const std::string& seen) {
    return {false, "expected " + expected + "; seen " + seen};
}

// ---- Checks ---------------------------------------------------------------------------

// The last action turns the camera by `turn` about its own axes (viewRotation = turn *
// viewRotation) and leaves the eye where it is.
CheckResult checkCameraTurn(const std::vector<CameraState>& s, const M3& turn,
                            const std::string& expected) {
    const CameraState& before = s[s.size() - 2];
    const CameraState& after = s.back();
    const bool turned =
        maxDifference(rotationOf(after), turn * rotationOf(before)) < RotationTolerance;
    const bool stayed = distance(eyeOf(after), eyeOf(before)) < PositionTolerance;
    const std::string seen = cameraTurn(before, after) + " and " + eyeMove(before, after);
    if (turned && stayed)
        return pass(seen);
    return fail(expected + ", the eye staying where it is", seen);
}

// The last action moves the eye by `move` (given in the state before it) and keeps the
// rotation.
CheckResult checkEyeMove(const std::vector<CameraState>& s, V3 move, const std::string& expected) {
    const CameraState& before = s[s.size() - 2];
    const CameraState& after = s.back();
    const bool moved = distance(eyeOf(after), eyeOf(before) + move) < PositionTolerance;
    const bool kept = maxDifference(rotationOf(after), rotationOf(before)) < RotationTolerance;
    const std::string seen = eyeMove(before, after) + " and " + cameraTurn(before, after);
    if (moved && kept)
        return pass(seen);
    return fail(expected + " (to " + str(eyeOf(before) + move) + "), the view not turning", seen);
}

// The last action changes neither the eye nor the rotation.
CheckResult checkUnchanged(const std::vector<CameraState>& s, const std::string& expected) {
    const CameraState& before = s[s.size() - 2];
    const CameraState& after = s.back();
    const bool same = distance(eyeOf(after), eyeOf(before)) < PositionTolerance &&
                      maxDifference(rotationOf(after), rotationOf(before)) < RotationTolerance;
    const std::string seen = eyeMove(before, after) + " and " + cameraTurn(before, after);
    return same ? pass(seen) : fail(expected, seen);
}

// The last action tumbles by `xTurn` about the camera's x axis and `yTurn` about the world's
// y axis: viewRotation becomes xTurn * viewRotation * yTurn, and the tumble point (the origin,
// or the point ahead of the camera before the drag) keeps its place in the view.
CheckResult checkTumble(const std::vector<CameraState>& s, const M3& xTurn, const M3& yTurn,
                        bool aboutPointAhead, const std::string& expected) {
    const CameraState& before = s[s.size() - 2];
    const CameraState& after = s.back();
    const V3 fixedPoint = aboutPointAhead ? pointAhead(before) : V3{};
    const M3 expectedRotation = xTurn * rotationOf(before) * yTurn;
    // Where the fixed point is seen, in eye coordinates, before and after.
    const V3 seenBefore = rotationOf(before) * (fixedPoint - eyeOf(before));
    const V3 seenAfter = rotationOf(after) * (fixedPoint - eyeOf(after));
    const bool turned = maxDifference(rotationOf(after), expectedRotation) < RotationTolerance;
    const bool kept = distance(seenAfter, seenBefore) < PositionTolerance;
    const std::string point = aboutPointAhead ? "the point ahead " + str(fixedPoint) : "the origin";
    // A pure sideways drag turns about the world's axis, so say what was seen in its terms.
    const bool sideways = maxDifference(xTurn, M3()) == 0;
    std::string seen = sideways ? worldTurn(before, after) : cameraTurn(before, after);
    seen += ", " + eyeMove(before, after) + ", and " + point +
            (kept ? " stayed in its place in the view"
                  : " moved in the view from " + str(seenBefore) + " to " + str(seenAfter) +
                        " (eye coordinates)");
    if (turned && kept)
        return pass(seen);
    return fail(expected + ", " + point + " keeping its place in the view (the eye moving to " +
                    str(fixedPoint - transpose(expectedRotation) * seenBefore) + ")",
                seen);
}

std::string matrixText(const mat4& m) {
    std::string text = "[";
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            text += num(m[i][j]) + (j < 3 ? " " : "");
        text += i < 3 ? "; " : "]";
    }
    return text;
}

// viewRotation * Translate(-eye), in double precision.
mat4 expectedView(const CameraState& s) {
    const M3 r = rotationOf(s);
    const V3 c = -(r * eyeOf(s));
    return mat4(vec4(r.m[0][0], r.m[0][1], r.m[0][2], c.x),
                vec4(r.m[1][0], r.m[1][1], r.m[1][2], c.y),
                vec4(r.m[2][0], r.m[2][1], r.m[2][2], c.z), vec4(0, 0, 0, 1));
}

bool viewMatches(const mat4& uploaded, const mat4& expected) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double tolerance = j == 3 ? PositionTolerance : RotationTolerance;
            if (!(std::fabs(uploaded[i][j] - expected[i][j]) <= tolerance))  // NaN never matches
                return false;
        }
    return true;
}

// Every frame's uploaded view matrix is viewRotation * Translate(-eye) of its state.
CheckResult checkViewUploads(const std::vector<CameraState>& s,
                             const std::vector<CameraAction>& actions) {
    for (size_t i = 0; i < s.size(); ++i) {
        const std::string when = i == 0 ? "at start-up" : "after " + actions[i - 1].describe();
        const std::string expected =
            "the frame " + when + " to upload the view matrix made of viewRotation and eye, " +
            matrixText(expectedView(s[i])) + " to model_view after the marker's draws";
        if (!s[i].haveViewUpload)
            return fail(expected, "no upload to model_view after the marker in that frame");
        if (viewMatches(s[i].viewUpload, expectedView(s[i])))
            continue;
        if (viewMatches(s[i].viewUpload, Translate(0, 0, -MarkerDistance)))
            return fail(expected,
                        "the marker's matrix Translate(0, 0, -30) again: the world is drawn around "
                        "the marker");
        return fail(expected, matrixText(s[i].viewUpload));
    }
    return pass("the view matrix of every frame matched the camera");
}

bool sameBits(const CameraState& a, const CameraState& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.viewRotation[i][j] != b.viewRotation[i][j])
                return false;
    return a.eye.x == b.eye.x && a.eye.y == b.eye.y && a.eye.z == b.eye.z;
}

using A = CameraAction;

std::vector<CameraCase> makeCases() {
    using F = CameraFunction;
    using States = const std::vector<CameraState>&;
    std::vector<CameraCase> cases;

    // ---- calcUVN: the start rotation, and r rebuilding it -----------------------------
    cases.push_back({F::calcUVN, "start view", {}, [](States s) {
                         // n along VPN (0, 0.5, 1), u = VUP x n, v = n x u: looking down at the
                         // origin.
                         M3 start;
                         const double a = 1 / std::sqrt(5.0);
                         start.m[1][1] = 2 * a;
                         start.m[1][2] = -a;
                         start.m[2][1] = a;
                         start.m[2][2] = 2 * a;
                         const std::string seen = "rows " + rows(rotationOf(s[0]));
                         if (maxDifference(rotationOf(s[0]), start) < RotationTolerance)
                             return pass(seen);
                         return fail("the start rotation with rows " + rows(start) +
                                         ", a camera at (0, 20, 30) looking down at the origin",
                                     seen);
                     }});
    const std::vector<CameraAction> mixture = {
        A::press("Right", 10), A::press("Up", 5), A::press("Insert", 3), A::press("Home", 4),
        A::drag(1, 12, 8),     A::press("t"),     A::drag(1, -6, 10),    A::drag(3, 10, -6),
        A::drag(2, 4, 6),      A::press("r")};
    cases.push_back({F::calcUVN, "r after turning, moving and dragging", mixture, [](States s) {
                         if (sameBits(s.back(), s[0]))
                             return pass("the start state again, exactly");
                         return fail("r to bring back the start state exactly, eye " +
                                         str(eyeOf(s[0])) + " and rows " + rows(rotationOf(s[0])),
                                     "eye " + str(eyeOf(s.back())) + " and rows " +
                                         rows(rotationOf(s.back())));
                     }});

    // ---- keySpecial: each key against the state just before it ------------------------
    struct Turn {
        const char* name;
        const char* key;
        int axis;
        double degrees;
        const char* effect;
    };
    const Turn turns[] = {
        {"Up arrow", "Up", 0, 1,
         "turn up 1 degree about the camera's own x axis (the picture moves up)"},
        {"Down arrow", "Down", 0, -1,
         "turn down 1 degree about the camera's own x axis (the picture moves down)"},
        {"Right arrow", "Right", 1, 1,
         "turn right 1 degree about the camera's own y axis (the picture moves left)"},
        {"Left arrow", "Left", 1, -1,
         "turn left 1 degree about the camera's own y axis (the picture moves right)"},
        {"Insert", "Insert", 2, 1,
         "roll 1 degree about the camera's own z axis (the picture turns counter-clockwise)"},
        {"Page Up", "Prior", 2, -1,
         "roll 1 degree the other way about the camera's own z axis (the picture turns clockwise)"},
    };
    for (const Turn& turn : turns) {
        const M3 r = rotation(turn.axis, turn.degrees);
        const std::string expected = std::string("the view to ") + turn.effect;
        cases.push_back({F::keySpecial, turn.name, {A::press(turn.key)}, [r, expected](States s) {
                             return checkCameraTurn(s, r, expected);
                         }});
    }
    // At the start view u is the world's x axis, so only a turned camera tells a turn about
    // its own x axis from one about the world's.
    cases.push_back({F::keySpecial,
                     "Up arrow after turning right",
                     {A::press("Right", 30), A::press("Up")},
                     [](States s) {
                         return checkCameraTurn(
                             s, rotateX(1),
                             "the view to turn up 1 degree about the camera's own x axis, "
                             "not the world's");
                     }});
    cases.push_back(
        {F::keySpecial,
         "Right arrow 90 times, then Left arrow 90 times",
         {A::press("Right", 90), A::press("Left", 90)},
         [](States s) {
             const M3 quarter = rotateY(90) * rotationOf(s[0]);
             if (maxDifference(rotationOf(s[1]), quarter) > 10 * RotationTolerance ||
                 distance(eyeOf(s[1]), eyeOf(s[0])) > PositionTolerance)
                 return fail(
                     "90 presses of Right to turn the view 90 degrees about the camera's y axis",
                     cameraTurn(s[0], s[1]) + " and " + eyeMove(s[0], s[1]));
             if (maxDifference(rotationOf(s[2]), rotationOf(s[0])) > 10 * RotationTolerance ||
                 distance(eyeOf(s[2]), eyeOf(s[0])) > PositionTolerance)
                 return fail("90 presses of Left afterwards to bring back the start view",
                             cameraTurn(s[0], s[2]) + " from the start and " + eyeMove(s[0], s[2]));
             return pass("a quarter turn and back");
         }});
    cases.push_back({F::keySpecial, "Home", {A::press("Home")}, [](States s) {
                         const CameraState& before = s[s.size() - 2];
                         return checkEyeMove(
                             s, -1.0 * rotationOf(before).row(2),
                             "the eye to move 1 unit forward along the line of sight, -n");
                     }});
    cases.push_back({F::keySpecial, "End", {A::press("End")}, [](States s) {
                         const CameraState& before = s[s.size() - 2];
                         return checkEyeMove(s, rotationOf(before).row(2),
                                             "the eye to move 1 unit backward along n");
                     }});
    cases.push_back({F::keySpecial,
                     "Home after turning right and up",
                     {A::press("Right", 30), A::press("Up", 20), A::press("Home")},
                     [](States s) {
                         const CameraState& before = s[s.size() - 2];
                         return checkEyeMove(
                             s, -1.0 * rotationOf(before).row(2),
                             "the eye to move 1 unit along the new line of sight, -n");
                     }});
    cases.push_back({F::keySpecial, "Page Down", {A::press("Next")}, [](States s) {
                         return checkUnchanged(
                             s, "the camera to stay as it was (Page Down only redraws)");
                     }});

    // ---- tumble: left drags, half a degree per pixel ----------------------------------
    const M3 none;
    cases.push_back({F::tumble,
                     "left drag right, tumble about the origin",
                     {A::drag(1, 10, 0)},
                     [none](States s) {
                         return checkTumble(s, none, rotateY(5), false,
                                            "a turn of 5 degrees about the world's y axis");
                     }});
    cases.push_back({F::tumble,
                     "left drag down, tumble about the origin",
                     {A::drag(1, 0, 10)},
                     [none](States s) {
                         return checkTumble(s, rotateX(5), none, false,
                                            "a turn of 5 degrees about the camera's x axis");
                     }});
    cases.push_back({F::tumble,
                     "left drag down and right, tumble about the origin",
                     {A::drag(1, 10, 10)},
                     [](States s) {
                         return checkTumble(s, rotateX(5), rotateY(5), false,
                                            "a turn of 5 degrees about the world's y axis and 5 "
                                            "degrees about the camera's x axis");
                     }});
    cases.push_back({F::tumble,
                     "left drag right, tumble point ahead",
                     {A::press("t"), A::drag(1, 10, 0)},
                     [none](States s) {
                         return checkTumble(s, none, rotateY(5), true,
                                            "a turn of 5 degrees about the world's y axis");
                     }});
    cases.push_back({F::tumble,
                     "left drag down, tumble point ahead",
                     {A::press("t"), A::drag(1, 0, 10)},
                     [none](States s) {
                         return checkTumble(s, rotateX(5), none, true,
                                            "a turn of 5 degrees about the camera's x axis");
                     }});
    cases.push_back({F::tumble,
                     "left drag after t and r tumbles about the origin again",
                     {A::press("t"), A::press("r"), A::drag(1, 10, 0)},
                     [none](States s) {
                         return checkTumble(
                             s, none, rotateY(5), false,
                             "a turn of 5 degrees about the world's y axis through the origin");
                     }});

    // ---- motion: right drags pan, middle drags move along the line of sight -----------
    cases.push_back({F::motion,
                     "right drag right, after turning right",
                     {A::press("Right", 30), A::drag(3, 20, 0)},
                     [](States s) {
                         const CameraState& before = s[s.size() - 2];
                         return checkEyeMove(
                             s, -1.0 * rotationOf(before).row(0),
                             "the eye to move 1 unit along -u, the picture following the mouse");
                     }});
    cases.push_back({F::motion, "right drag down", {A::drag(3, 0, 20)}, [](States s) {
                         const CameraState& before = s[s.size() - 2];
                         return checkEyeMove(
                             s, rotationOf(before).row(1),
                             "the eye to move 1 unit along +v, the picture following the mouse");
                     }});
    cases.push_back({F::motion,
                     "middle drag down and right, then up and right",
                     {A::drag(2, 10, 10), A::drag(2, 10, -10)},
                     [](States s) {
                         const std::vector<CameraState> first(s.begin(), s.begin() + 2);
                         CheckResult forward = checkEyeMove(
                             first, -1.0 * rotationOf(s[0]).row(2),
                             "10 pixels down and 10 right to move the eye 1 unit forward along -n");
                         if (!forward.pass)
                             return forward;
                         return checkUnchanged(
                             s, "10 pixels up and 10 right to leave the eye where it was");
                     }});

    // ---- display: the uploaded view matrix follows the camera -------------------------
    cases.push_back(
        {F::display, "start view", {}, [](States s) { return checkViewUploads(s, {}); }});
    const std::vector<CameraAction> moves = {A::press("Right", 15), A::press("Up", 10),
                                             A::press("Home", 5), A::drag(3, 10, 6),
                                             A::drag(1, 8, 4)};
    cases.push_back({F::display, "after turning, moving and dragging", moves,
                     [moves](States s) { return checkViewUploads(s, moves); }});
    return cases;
}

std::string tracePath() {
    static int counter = 0;
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tarnik-camera-" + std::to_string(getpid()) +
           "-" + std::to_string(++counter) + ".trace";
}

mat4 matrixFrom(const GlCall& upload) {
    const std::vector<double> v = upload.numbers("value");
    if (v.size() != 16)
        throw std::runtime_error("not one 4 x 4 matrix: " + upload.line);
    mat4 m;
    // Uploaded with transpose GL_TRUE, so the numbers are the rows one after another.
    const bool rowMajor = upload.text("transpose") == "GL_TRUE";
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = GLfloat(rowMajor ? v[4 * i + j] : v[4 * j + i]);
    return m;
}

}  // namespace

std::string functionName(CameraFunction function) {
    switch (function) {
        case CameraFunction::calcUVN:
            return "calcUVN";
        case CameraFunction::keySpecial:
            return "keySpecial";
        case CameraFunction::tumble:
            return "tumble";
        case CameraFunction::display:
            return "display";
        case CameraFunction::motion:
            return "motion";
    }
    return "?";
}

CameraAction CameraAction::press(const std::string& key, int times) {
    CameraAction a;
    a.kind = Key;
    a.key = key;
    a.times = times;
    return a;
}

CameraAction CameraAction::drag(int button, int dx, int dy, int steps) {
    CameraAction a;
    a.kind = Drag;
    a.button = button;
    a.dx = dx;
    a.dy = dy;
    a.steps = steps;
    return a;
}

std::string CameraAction::describe() const {
    if (kind == Key)
        return key + (times == 1 ? "" : " x" + std::to_string(times));
    static const char* buttons[] = {"?", "left", "middle", "right"};
    return std::string(button >= 1 && button <= 3 ? buttons[button] : "?") + " drag by (" +
           std::to_string(dx) + ", " + std::to_string(dy) + ") pixels";
}

const std::vector<CameraCase>& cameraCases() {
    static const std::vector<CameraCase> cases = makeCases();
    return cases;
}

CheckResult runCase(const CameraCase& cameraCase, const std::string& program,
                    const CameraRunner& runner) {
    const CameraRun run = runner(program, cameraCase.actions);
    if (!run.error.empty())
        return {false, "the program could not be run through the case: " + run.error};
    if (run.states.size() != cameraCase.actions.size() + 1)
        return {false, "the runner gave " + std::to_string(run.states.size()) +
                           " camera states for " + std::to_string(cameraCase.actions.size()) +
                           " actions"};
    return cameraCase.check(run.states);
}

void waitForFirstPicture(TarnikApp& app) {
    // Near the corners, not on them: the program may leave the strip along the top and
    // left edges, which moving the window into view uncovered, as it was.
    const int inset = 4;
    const auto drawn = [&] {
        const Image picture = app.shot();
        const int right = picture.width - 1 - inset, bottom = picture.height - 1 - inset;
        for (const auto& [x, y] :
             {std::pair{inset, inset}, {right, inset}, {inset, bottom}, {right, bottom}}) {
            const Pixel p = picture.at(x, y);
            if (p.r != p.g || p.g != p.b || (p.r != 127 && p.r != 128))
                return false;
        }
        return true;
    };
    const double timeout = 60;
    for (;;) {
        // Count first: a frame that comes while the picture is read is then waited for
        // no longer, whether the picture caught it or not.
        const int seen = app.frames();
        if (drawn())
            break;
        if (!app.x().waitFrames(app.window(), seen + 1, timeout))
            throw std::runtime_error("the program showed no grey background within " +
                                     std::to_string(int(timeout)) + " seconds");
    }
    app.x().settle(app.window(), 0.3, timeout);
}

void perform(TarnikApp& app, const CameraAction& action) {
    if (action.kind == CameraAction::Key)
        app.press(action.key, action.times);
    else
        app.drag(action.button, action.dx, action.dy, action.steps);
}

CameraState stateFromView(const mat4& view) {
    CameraState s;
    s.haveViewUpload = true;
    s.viewUpload = view;
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = view[i][j];
            s.viewRotation[i][j] = view[i][j];
        }
    // view = [R | c] moves the eye to the origin: R (eye) + c = 0, so eye = -R^-1 c. The
    // inverse by cofactors stays right for a rotation that has drifted a little.
    const double det = r.m[0][0] * (r.m[1][1] * r.m[2][2] - r.m[1][2] * r.m[2][1]) -
                       r.m[0][1] * (r.m[1][0] * r.m[2][2] - r.m[1][2] * r.m[2][0]) +
                       r.m[0][2] * (r.m[1][0] * r.m[2][1] - r.m[1][1] * r.m[2][0]);
    M3 inverse = transpose(r);
    if (std::fabs(det) > 1e-12) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
                inverse.m[i][j] = (r.m[a][c] * r.m[b][d] - r.m[a][d] * r.m[b][c]) / det;
            }
    }
    const V3 eye = -(inverse * V3{view[0][3], view[1][3], view[2][3]});
    s.eye = vec4(GLfloat(eye.x), GLfloat(eye.y), GLfloat(eye.z), 1);
    return s;
}

bool viewFromFrame(const GlFrame& frame, double modelViewLocation, mat4& view) {
    // The marker comes first: its cube and outline, then its three rods.
    const int markerDraws = 5;
    int draws = 0;
    for (const GlCall& c : frame.calls) {
        if (c.fake)
            continue;
        if (c.name == "glDrawArrays")
            ++draws;
        else if (draws >= markerDraws && c.name == "glUniformMatrix4fv" &&
                 c.number("location") == modelViewLocation) {
            view = matrixFrom(c);
            return true;
        }
    }
    return false;
}

CameraRun traceRunner(const std::string& program, const std::vector<CameraAction>& actions) {
    CameraRun run;
    const std::string path = tracePath();
    try {
        TarnikOptions options;
        options.wrapper = {"apitrace", "trace", "--output", path};
        std::vector<int> inputFrames;  // frames drawn for input, counted after each action
        {
            TarnikApp app(program, options);
            waitForFirstPicture(app);
            const int startFrames = app.frames();
            for (const CameraAction& action : actions) {
                perform(app, action);
                inputFrames.push_back(app.frames() - startFrames);
            }
            const int status = app.quit("q");
            if (status != 0)
                throw std::runtime_error("q ended the program with status " +
                                         std::to_string(status) + "; its standard error:\n" +
                                         app.stderrText());
        }
        const GlTrace trace(path);

        const double location = double(trace.uniformLocation("model_view"));
        if (location < 0)
            throw std::runtime_error("the program looked up no uniform \"model_view\"");

        const std::vector<GlFrame>& frames = trace.frames();
        const auto stateOfFrame = [&](long index) {
            if (index < 0 || index >= long(frames.size()))
                throw std::runtime_error("the trace holds " + std::to_string(frames.size()) +
                                         " frames, not frame " + std::to_string(index));
            mat4 view;
            if (!viewFromFrame(frames[index], location, view))
                throw std::runtime_error("frame " + std::to_string(index) +
                                         " uploaded no view matrix to model_view");
            return stateFromView(view);
        };
        // Every input frame is one swap in the trace, so the frames before them are the
        // start-up frames, whatever their number.
        const long startUp = long(frames.size()) - (inputFrames.empty() ? 0 : inputFrames.back());
        if (startUp < 1)
            throw std::runtime_error("the trace holds fewer frames than were seen on the screen");
        run.states.push_back(stateOfFrame(startUp - 1));
        for (int n : inputFrames)
            run.states.push_back(stateOfFrame(startUp - 1 + n));
    } catch (const std::exception& e) {
        run.error = e.what();
    }
    std::remove(path.c_str());
    return run;
}
