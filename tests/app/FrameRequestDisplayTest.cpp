// tarnik draws only when asked: one frame per key press (except the quit keys), one per
// motion event of a drag, none for a button pressed and released in place, none for the
// wheel, and nothing while nobody does anything.
#include "TracedTarnik.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRequestDisplay, OneFramePerKeyAndPerMotionEventNoneForButtonsAlone) {
    VirtualDisplay display;
    TracedTarnik run;
    TarnikApp& app = run.app();
    XSession& x = app.x();

    // press() and drag() wait for the frames they expect; any extra frame shows in the
    // total at the end.
    int expected = 0;
    for (const char* key : {"f", "b", "t", "r", "x", "Up", "Down", "Left", "Right", "Insert",
                            "Prior", "Next", "Home", "End"}) {
        app.press(key);
        ++expected;
    }
    app.press("F");  // Shift is a special key to freeglut, and redraws too
    expected += 2;
    app.drag(LeftButton, 10, 0, 10);
    app.drag(RightButton, 6, 6, 3);
    app.drag(MiddleButton, 0, 8, 4);
    expected += 10 + 3 + 4;

    // Buttons pressed and released without moving, and the wheel (buttons 4 and 5).
    const int clicked = run.mark();
    const Geometry g = app.geometry();
    x.mouseMove(app.window(), g.width / 2 + 30, g.height / 2 - 20);
    const int buttons[] = {LeftButton, MiddleButton, RightButton, 4, 5};
    for (int button : buttons) {
        x.buttonDown(button);
        x.buttonUp(button);
    }
    EXPECT_EQ(app.framesDuring(0.5), 0) << "frames for buttons alone, or without input";
    EXPECT_EQ(run.mark(), expected);
    app.press("Next");  // redraws only: shows that the clicks changed nothing
    const int after = run.mark();
    ASSERT_EQ(run.finish(), 0) << app.stderrText();

    EXPECT_EQ(run.drawing(after), run.drawing(clicked));
}

}  // namespace
