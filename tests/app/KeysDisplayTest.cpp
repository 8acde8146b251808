// The keyboard of tarnik, seen from outside: the car keys, the camera keys as the picture
// shows them, the reset, and the keys that only redraw. The camera keys' exact effect on
// eye and viewRotation is checked by the camera cases (CameraCaseDisplayTest.cpp).
#include "CameraCases.h"
#include "TracedTarnik.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

class KeysDisplay : public ::testing::Test {
protected:
    VirtualDisplay display;
};

// The car's matrices in world coordinates for a car at xLoc with its wheels at wheelAngle:
// the body, and the first wheel's tyre.
mat4 bodyMatrix(float xLoc) { return Translate(xLoc, 0, 0) * Translate(0, 2, 0) * Scale(10, 2, 4); }
mat4 tyreMatrix(float xLoc, float wheelAngle) {
    return Translate(xLoc, 0, 0) * Translate(3.5, 0, 2.4) * Translate(0, 1, 0) * RotateX(90) *
           Scale(2, 0.5, 2) * RotateY(wheelAngle);
}

// The car's body, its first tyre and the ground slab, found by what they draw: the body
// is the first solid cube in blue, the tyre the first grey tube, the slab the brown cube.
const Draw& bodyDraw(const std::vector<Draw>& draws) {
    return findDraw(draws, "cube", vec4(0, 0, 1, 1));
}
const Draw& tyreDraw(const std::vector<Draw>& draws) {
    return findDraw(draws, "cylinder", vec4(0.5, 0.5, 0.5, 1));
}
const Draw& slabDraw(const std::vector<Draw>& draws) {
    return findDraw(draws, "cube", vec4(0.6, 0.4, 0.3, 1));
}

TEST_F(KeysDisplay, FAndBDriveTheCarAndTurnItsWheels) {
    TracedTarnik run({}, "tarnik_probe");
    const Blob parked = blob(run.app().shot(), BodyBlue);
    run.app().press("f", 36);
    const int forward = run.mark();
    const Blob driven = blob(run.app().shot(), BodyBlue);
    run.app().press("b", 36);
    const int back = run.mark();
    run.app().press("b", 3);
    const int backward = run.mark();
    ASSERT_EQ(run.finish(), 0) << run.app().stderrText();

    struct Case {
        const char* after;
        int mark;
        float xLoc, wheelAngle;
    };
    // Each f moves the car pi/18 towards -x and turns the wheels 5 degrees; b undoes it.
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        {"the start", 0, 0, 0},
        {"f x36", forward, float(-2 * pi), 180},
        {"f x36, b x36", back, 0, 0},
        {"f x36, b x39", backward, float(3 * pi / 18), -15},
    };
    const mat4 slab = slabDraw(run.draws(0)).modelView;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after ") + c.after);
        const std::vector<Draw> draws = run.draws(c.mark);
        const mat4 toWorld = inverseView(run.view(c.mark));
        const mat4 body = toWorld * bodyDraw(draws).modelView;
        EXPECT_NEAR(body[0][3], c.xLoc, 1e-4) << "xLoc";
        EXPECT_LT(maxDifference(body, bodyMatrix(c.xLoc)), 1e-4);
        EXPECT_LT(
            maxDifference(toWorld * tyreDraw(draws).modelView, tyreMatrix(c.xLoc, c.wheelAngle)),
            1e-4);
        // The slab stays where it is: the car gives the frame's matrix back unchanged.
        EXPECT_LT(maxDifference(slabDraw(draws).modelView, slab), 1e-6);
    }
    // Forward is towards -x, which is to the left from the start camera.
    EXPECT_LT(driven.x, parked.x - 60);
    EXPECT_NEAR(driven.y, parked.y, 10);
}

// Each camera key moves the picture the way its table says; the car's blue body shows it.
// After each, r brings back the start picture exactly.
TEST_F(KeysDisplay, CameraKeysMoveThePictureTheirWay) {
    TarnikApp app("tarnik");
    waitForFirstPicture(app);
    const Image start = app.shot();
    const Blob before = blob(start, BodyBlue);
    ASSERT_GT(before.count, 1000);
    const double roll = 0.05;  // 5 degrees: the body, 66 pixels below the centre, moves 6 sideways

    struct Case {
        const char* key;
        const char* effect;
        std::function<bool(const Blob&)> seen;
    };
    const Case cases[] = {
        {"Up", "the picture moves up", [&](const Blob& b) { return b.y < before.y - 30; }},
        {"Down", "the picture moves down", [&](const Blob& b) { return b.y > before.y + 30; }},
        {"Right", "the picture moves left", [&](const Blob& b) { return b.x < before.x - 30; }},
        {"Left", "the picture moves right", [&](const Blob& b) { return b.x > before.x + 30; }},
        // Counter-clockwise about the centre takes a point below it to the right.
        {"Insert", "the picture turns counter-clockwise",
         [&](const Blob& b) { return b.x > before.x + roll * (before.y - 256) / 2; }},
        {"Prior", "the picture turns clockwise",
         [&](const Blob& b) { return b.x < before.x - roll * (before.y - 256) / 2; }},
        {"Home", "the car comes closer",
         [&](const Blob& b) { return b.count > before.count * 1.1; }},
        {"End", "the car moves away", [&](const Blob& b) { return b.count < before.count / 1.1; }},
    };
    for (const Case& c : cases) {
        app.press(c.key, 5);
        const Blob after = blob(app.shot(), BodyBlue);
        EXPECT_TRUE(c.seen(after))
            << c.key << " x5: expected " << c.effect << "; the body moved from (" << before.x
            << ", " << before.y << ") to (" << after.x << ", " << after.y << "), " << before.count
            << " -> " << after.count << " pixels";
        // The turns keep the marker in sight at the centre (Home x5 takes it into the car).
        if (std::string(c.key) != "Home") {
            EXPECT_EQ(app.shot().at(256, 256), White)
                << "the marker left the centre after " << c.key;
        }
        app.press("r");
        EXPECT_EQ(app.shot().countDifferent(start), 0) << "r after " << c.key;
    }
    EXPECT_EQ(app.quit(), 0);
}

// r after keys, t and drags gives the first frame again, call for call and pixel for pixel,
// and the tumble point is the origin again.
TEST_F(KeysDisplay, ResetRestoresTheFirstFrameExactlyAndTheOriginAsTumblePoint) {
    TracedTarnik run({}, "tarnik_probe");
    TarnikApp& app = run.app();
    const Image start = app.shot();
    app.press("f", 4);
    app.press("Right", 7);
    app.press("Up", 3);
    app.press("Insert", 2);
    app.press("Home", 5);
    app.drag(LeftButton, 9, -5);
    app.press("t");
    app.drag(LeftButton, -7, 6);
    app.drag(RightButton, 12, 4);
    app.drag(MiddleButton, 3, 5);
    const int moved = run.mark();
    app.press("r");
    const int reset = run.mark();
    const Image again = app.shot();
    app.drag(LeftButton, 10, 0);
    const int tumbled = run.mark();
    ASSERT_EQ(run.finish(), 0) << app.stderrText();

    EXPECT_NE(run.drawing(moved), run.drawing(0));
    EXPECT_EQ(run.drawing(reset), run.drawing(0));  // every uniform and draw, as recorded
    EXPECT_EQ(again.countDifferent(start), 0);
    // Tumbling about the origin leaves the origin where the camera saw it.
    const vec4 origin(0, 0, 0, 1);
    const vec4 seenBefore = run.view(reset) * origin, seenAfter = run.view(tumbled) * origin;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(seenAfter[k], seenBefore[k], 1e-3);
    EXPECT_GT(maxDifference(run.view(tumbled), run.view(reset)), 0.05);
}

// Upper-case F, B, R and T, Page Down and a key without a binding change nothing: each
// redraws the same frame (a shifted key also redraws once for Shift).
TEST_F(KeysDisplay, UpperCaseLettersPageDownAndUnboundKeysOnlyRedraw) {
    TracedTarnik run({}, "tarnik_probe");
    TarnikApp& app = run.app();
    app.press("Right", 3);
    app.press("f", 2);
    const int before = run.mark();
    const Image picture = app.shot();
    const char* keys[] = {"F", "B", "R", "T", "Next", "x"};
    std::vector<int> marks;
    for (const char* key : keys) {
        const int frames = run.mark();
        app.press(key);
        EXPECT_EQ(run.mark() - frames, app.x().needsShift(key) ? 2 : 1) << key;
        marks.push_back(run.mark());
    }
    const Image after = app.shot();
    // T must not have switched the tumble point: this drag still turns about the origin.
    app.drag(LeftButton, 10, 0);
    const int tumbled = run.mark();
    ASSERT_EQ(run.finish(), 0) << app.stderrText();

    EXPECT_EQ(after.countDifferent(picture), 0);
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(run.drawing(marks[i]), run.drawing(before)) << keys[i];
    const vec4 origin(0, 0, 0, 1);
    const vec4 seenBefore = run.view(marks.back()) * origin, seenAfter = run.view(tumbled) * origin;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(seenAfter[k], seenBefore[k], 1e-3);
}

}  // namespace
