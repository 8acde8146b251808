#include "CameraCases.h"

#include "ProbeRun.h"
#include "TarnikApp.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/string_cast.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using glm::dmat4;
using glm::dvec3;
using glm::dvec4;

const double RotationTolerance = 1e-4;  // per matrix entry, about 0.006 degrees
const double PositionTolerance = 1e-3;  // world units
const double MarkerDistance = 30.0;     // the marker and the second tumble point, ahead

// ---- The camera in glm's terms ----------------------------------------------------------

dmat4 matrix(const std::array<double, 16>& rows) {
    // glm reads its arrays column after column; the probe writes rows.
    return glm::transpose(glm::make_mat4(rows.data()));
}
dmat4 rotationOf(const CameraState& s) { return matrix(s.rotation); }
dvec4 eyeOf(const CameraState& s) { return dvec4(s.eye[0], s.eye[1], s.eye[2], 1); }
// The camera's own axes, rows 0 to 2 of viewRotation, as directions.
dvec4 axisOf(const CameraState& s, int row) {
    return dvec4(dvec3(glm::row(rotationOf(s), row)), 0);
}

// Right-handed turns: positive is counter-clockwise seen from the positive end of the axis.
dmat4 turn(double degrees, dvec3 axis) {
    return glm::rotate(dmat4(1), glm::radians(degrees), axis);
}
dmat4 turnX(double degrees) { return turn(degrees, {1, 0, 0}); }
dmat4 turnY(double degrees) { return turn(degrees, {0, 1, 0}); }

// Matrix columns: every entry within the tolerance; NaN never is.
bool nearEntries(const dvec4& a, const dvec4& b, double tolerance) {
    for (int r = 0; r < 4; ++r)
        if (!(std::fabs(a[r] - b[r]) <= tolerance))
            return false;
    return true;
}
// Matrices: every entry.
bool near(const dmat4& a, const dmat4& b, double tolerance) {
    for (int c = 0; c < 4; ++c)
        if (!nearEntries(a[c], b[c], tolerance))
            return false;
    return true;
}
// Points and directions: within the distance; NaN never is.
bool near(const dvec4& a, const dvec4& b, double tolerance) {
    return glm::length(dvec3(a - b)) <= tolerance;
}

void expectRotation(const CameraState& seen, const dmat4& expected,
                    double tolerance = RotationTolerance) {
    EXPECT_TRUE(near(rotationOf(seen), expected, tolerance))
        << "viewRotation " << glm::to_string(rotationOf(seen)) << "\nexpected "
        << glm::to_string(expected) << " (glm's columns)";
}

void expectEye(const CameraState& seen, const dvec4& expected) {
    EXPECT_TRUE(near(eyeOf(seen), expected, PositionTolerance))
        << "eye " << glm::to_string(eyeOf(seen)) << ", expected " << glm::to_string(expected);
}

// The last action turns the camera by `inCamera` about its own axes and leaves the eye.
void expectCameraTurn(const std::vector<CameraState>& s, const dmat4& inCamera) {
    const CameraState &before = s[s.size() - 2], &after = s.back();
    expectRotation(after, inCamera * rotationOf(before));
    expectEye(after, eyeOf(before));
}

// The last action moves the eye by `move` and keeps the rotation.
void expectEyeMove(const std::vector<CameraState>& s, const dvec4& move) {
    const CameraState &before = s[s.size() - 2], &after = s.back();
    expectEye(after, eyeOf(before) + move);
    expectRotation(after, rotationOf(before));
}

void expectUnchanged(const std::vector<CameraState>& s) { expectEyeMove(s, dvec4(0)); }

// The last action tumbles by `xTurn` about the camera's x axis and `yTurn` about the
// world's y axis: viewRotation becomes xTurn * viewRotation * yTurn, and the tumble point
// (the origin, or the point ahead of the camera before the drag) keeps its place in the
// view.
void expectTumble(const std::vector<CameraState>& s, const dmat4& xTurn, const dmat4& yTurn,
                  bool aboutPointAhead) {
    const CameraState &before = s[s.size() - 2], &after = s.back();
    const dvec4 point =
        aboutPointAhead ? eyeOf(before) - MarkerDistance * axisOf(before, 2) : dvec4(0, 0, 0, 1);
    expectRotation(after, xTurn * rotationOf(before) * yTurn);
    const dvec4 seenBefore = rotationOf(before) * (point - eyeOf(before));
    const dvec4 seenAfter = rotationOf(after) * (point - eyeOf(after));
    EXPECT_TRUE(near(seenAfter, seenBefore, PositionTolerance))
        << "the tumble point " << glm::to_string(point) << " moved in the view from "
        << glm::to_string(seenBefore) << " to " << glm::to_string(seenAfter);
}

// Every frame draws the world through viewRotation * Translate(-eye) of its state: its
// turn within the rotation tolerance, its translation column within the position one.
void expectViews(const std::vector<CameraState>& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        ASSERT_TRUE(s[i].haveView);
        const dmat4 seen = matrix(s[i].view);
        const dmat4 expected = rotationOf(s[i]) * glm::translate(dmat4(1), -dvec3(eyeOf(s[i])));
        bool right = true;
        for (int c = 0; c < 4; ++c)
            right = right && nearEntries(seen[c], expected[c],
                                         c == 3 ? PositionTolerance : RotationTolerance);
        EXPECT_TRUE(right) << "view " << glm::to_string(seen) << "\nexpected "
                           << glm::to_string(expected) << " (glm's columns)";
    }
}

bool sameBits(const CameraState& a, const CameraState& b) {
    return a.rotation == b.rotation && a.eye[0] == b.eye[0] && a.eye[1] == b.eye[1] &&
           a.eye[2] == b.eye[2];
}

using A = CameraAction;
using F = CameraFunction;
using States = const std::vector<CameraState>&;

std::vector<CameraTestCase> makeCases() {
    std::vector<CameraTestCase> cases;

    // ---- calcUVN: the start rotation, and r rebuilding it -----------------------------
    cases.push_back({F::calcUVN, "start view", {}, [](States s) {
                         // n along VPN (0, 0.5, 1), u = VUP x n, v = n x u: looking down at the
                         // origin, turned by atan(1/2) about the world's x axis.
                         expectRotation(s[0], turnX(glm::degrees(std::atan(0.5))));
                     }});
    const std::vector<CameraAction> mixture = {
        A::press("Right", 10), A::press("Up", 5), A::press("Insert", 3), A::press("Home", 4),
        A::drag(1, 12, 8),     A::press("t"),     A::drag(1, -6, 10),    A::drag(3, 10, -6),
        A::drag(2, 4, 6),      A::press("r")};
    cases.push_back({F::calcUVN, "r after turning, moving and dragging", mixture, [](States s) {
                         EXPECT_TRUE(sameBits(s.back(), s[0]))
                             << "after r: " << s.back().startText()
                             << "\nat start-up: " << s[0].startText();
                     }});

    // ---- keySpecial: each key against the state just before it ------------------------
    struct Turn {
        const char* name;
        const char* key;
        dvec3 axis;
        double degrees;
    };
    const Turn turns[] = {
        {"Up arrow", "Up", {1, 0, 0}, 1},       {"Down arrow", "Down", {1, 0, 0}, -1},
        {"Right arrow", "Right", {0, 1, 0}, 1}, {"Left arrow", "Left", {0, 1, 0}, -1},
        {"Insert", "Insert", {0, 0, 1}, 1},     {"Page Up", "Prior", {0, 0, 1}, -1},
    };
    for (const Turn& t : turns) {
        const dmat4 r = turn(t.degrees, t.axis);
        cases.push_back(
            {F::keySpecial, t.name, {A::press(t.key)}, [r](States s) { expectCameraTurn(s, r); }});
    }
    // At the start view u is the world's x axis, so only a turned camera tells a turn about
    // its own x axis from one about the world's.
    cases.push_back({F::keySpecial,
                     "Up arrow after turning right",
                     {A::press("Right", 30), A::press("Up")},
                     [](States s) { expectCameraTurn(s, turnX(1)); }});
    cases.push_back({F::keySpecial,
                     "Right arrow 90 times, then Left arrow 90 times",
                     {A::press("Right", 90), A::press("Left", 90)},
                     [](States s) {
                         expectRotation(s[1], turnY(90) * rotationOf(s[0]), 10 * RotationTolerance);
                         expectEye(s[1], eyeOf(s[0]));
                         expectRotation(s[2], rotationOf(s[0]), 10 * RotationTolerance);
                         expectEye(s[2], eyeOf(s[0]));
                     }});
    cases.push_back({F::keySpecial, "Home", {A::press("Home")}, [](States s) {
                         expectEyeMove(s, -axisOf(s[0], 2));
                     }});
    cases.push_back({F::keySpecial, "End", {A::press("End")}, [](States s) {
                         expectEyeMove(s, axisOf(s[0], 2));
                     }});
    cases.push_back({F::keySpecial,
                     "Home after turning right and up",
                     {A::press("Right", 30), A::press("Up", 20), A::press("Home")},
                     [](States s) { expectEyeMove(s, -axisOf(s[2], 2)); }});
    cases.push_back(
        {F::keySpecial, "Page Down", {A::press("Next")}, [](States s) { expectUnchanged(s); }});

    // ---- tumble: left drags, half a degree per pixel ----------------------------------
    const dmat4 none(1);
    cases.push_back({F::tumble,
                     "left drag right, tumble about the origin",
                     {A::drag(1, 10, 0)},
                     [none](States s) { expectTumble(s, none, turnY(5), false); }});
    cases.push_back({F::tumble,
                     "left drag down, tumble about the origin",
                     {A::drag(1, 0, 10)},
                     [none](States s) { expectTumble(s, turnX(5), none, false); }});
    cases.push_back({F::tumble,
                     "left drag down and right, tumble about the origin",
                     {A::drag(1, 10, 10)},
                     [](States s) { expectTumble(s, turnX(5), turnY(5), false); }});
    cases.push_back({F::tumble,
                     "left drag right, tumble point ahead",
                     {A::press("t"), A::drag(1, 10, 0)},
                     [none](States s) { expectTumble(s, none, turnY(5), true); }});
    cases.push_back({F::tumble,
                     "left drag down, tumble point ahead",
                     {A::press("t"), A::drag(1, 0, 10)},
                     [none](States s) { expectTumble(s, turnX(5), none, true); }});
    cases.push_back({F::tumble,
                     "left drag after t and r tumbles about the origin again",
                     {A::press("t"), A::press("r"), A::drag(1, 10, 0)},
                     [none](States s) { expectTumble(s, none, turnY(5), false); }});

    // ---- motion: right drags pan, middle drags move along the line of sight -----------
    cases.push_back({F::motion,
                     "right drag right, after turning right",
                     {A::press("Right", 30), A::drag(3, 20, 0)},
                     [](States s) { expectEyeMove(s, -axisOf(s[1], 0)); }});
    cases.push_back({F::motion, "right drag down", {A::drag(3, 0, 20)}, [](States s) {
                         expectEyeMove(s, axisOf(s[0], 1));
                     }});
    cases.push_back({F::motion,
                     "middle drag down and right, then up and right",
                     {A::drag(2, 10, 10), A::drag(2, 10, -10)},
                     [](States s) {
                         expectEyeMove({s[0], s[1]}, -axisOf(s[0], 2));
                         expectUnchanged(s);
                     }});

    // ---- display: the view matrix follows the camera ----------------------------------
    cases.push_back({F::display, "start view", {}, [](States s) { expectViews(s); }});
    cases.push_back({F::display,
                     "after turning, moving and dragging",
                     {A::press("Right", 15), A::press("Up", 10), A::press("Home", 5),
                      A::drag(3, 10, 6), A::drag(1, 8, 4)},
                     [](States s) { expectViews(s); }});
    return cases;
}

}  // namespace

const std::vector<CameraTestCase>& cameraTestCases() {
    static const std::vector<CameraTestCase> cases = makeCases();
    return cases;
}

std::vector<CameraState> cameraStates(const std::string& probe,
                                      const std::vector<CameraAction>& actions) {
    const ProbeRun run = runProbe(probe, "", actions, false);
    if (run.trouble != ProbeRun::None)
        throw std::runtime_error(probe + " could not be run through the actions (trouble " +
                                 std::to_string(int(run.trouble)) + " at action " +
                                 std::to_string(run.action) + ", status " +
                                 std::to_string(run.status) + ")" +
                                 (run.detail.empty() ? "" : ": " + run.detail));
    return run.states;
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
