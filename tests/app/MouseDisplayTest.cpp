// The mouse drags of tarnik as the picture shows them. Their exact effect on eye and
// viewRotation (and the tumble about the origin or the marker's point) is checked by the
// camera cases (CameraCaseDisplayTest.cpp).
#include "CameraCases.h"
#include "TracedTarnik.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Pan moves the eye 0.05 units per pixel, so things about 31 units away follow the mouse
// exactly; the car, a little farther, follows a little less. Zoom brings the car closer.
TEST(MouseDisplay, PanAndZoomDragsMoveThePictureWithTheMouse) {
    VirtualDisplay display;
    TarnikApp app("tarnik");
    waitForFirstPicture(app);
    const Image start = app.shot();
    const Blob before = blob(start, BodyBlue);

    struct Case {
        const char* drag;
        int button, dx, dy;
        std::function<bool(const Blob&)> seen;
    };
    const Case cases[] = {
        {"right drag 20 to the right: the car follows the mouse", RightButton, 20, 0,
         [&](const Blob& b) {
             return b.x > before.x + 10 && b.x < before.x + 25 && std::abs(b.y - before.y) < 2;
         }},
        {"right drag 20 down: the car follows the mouse", RightButton, 0, 20,
         [&](const Blob& b) {
             return b.y > before.y + 10 && b.y < before.y + 25 && std::abs(b.x - before.x) < 2;
         }},
        {"middle drag 10 down and 10 right: the car comes closer", MiddleButton, 10, 10,
         [&](const Blob& b) { return b.count > before.count * 1.03; }},
    };
    for (const Case& c : cases) {
        app.drag(c.button, c.dx, c.dy);
        const Image picture = app.shot();
        const Blob after = blob(picture, BodyBlue);
        EXPECT_TRUE(c.seen(after)) << c.drag << "; the body moved from (" << before.x << ", "
                                   << before.y << ") to (" << after.x << ", " << after.y << "), "
                                   << before.count << " -> " << after.count << " pixels";
        EXPECT_EQ(picture.at(256, 256), White) << "the marker left the centre after the " << c.drag;
        app.press("r");
        ASSERT_EQ(app.shot().countDifferent(start), 0) << "r after the " << c.drag;
    }
    // Up and right by the same amount cancel out.
    app.drag(MiddleButton, 10, -10);
    EXPECT_EQ(app.shot().countDifferent(start), 0);
    EXPECT_EQ(app.quit(), 0);
}

}  // namespace
