// Soak: thousands of random key presses and mouse events on the real program.
//
// A seeded random mix of every kind of input tarnik gets (navigation keys,
// keys it ignores, shifted letters, drags with each of the three buttons
// from and to random points, wheel and extra button clicks, some of them in
// the middle of a drag) is sent through the X server, in a bounded time.
// Afterwards:
//   - it has kept answering and drawing: every key press and every drag step
//     was followed by its frame (TarnikApp waits for each one), and nothing
//     else drew a frame. A frame that an ignored click asked for could merge
//     with the frame of the event after it, so every eighth click on its own
//     is followed by a short quiet wait that must see no frame; the test
//     IgnoredButtonsChangeNothingEvenInTheMiddleOfADrag below checks them
//     fully;
//   - it raised no GL error: with MESA_DEBUG set, Mesa reports every GL error
//     on standard error (MesaErrors.h; the gpu tests show that it does), and
//     standard error stays empty;
//   - r restores the exact start state: the same picture as at the start, and
//     a left drag from there gives the same picture as the same drag did from
//     the start. The soak leaves the tumble point switched to the marker
//     cube before that r, so the drag also shows that r switched it back.
//
// The window is made 256 x 256 first: the soak is about input, and frames of
// a quarter of the size let twice as many events into the time.
#include "Pictures.h"

#include "MesaErrors.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

const unsigned Seed = 20240607;
const int Events = 3000;              // key presses, drags and clicks in all
const double TimeBudgetSeconds = 30;  // stop before Events if this runs out

// X keysym names and how often each is drawn, relative to the others. No
// quit key: q, Q and Escape end the program.
struct Key {
    const char* name;
    int weight;
};
const Key Keys[] = {
    {"Up", 4},
    {"Down", 4},
    {"Left", 4},
    {"Right", 4},
    {"Insert", 4},
    {"Prior", 4},
    {"Home", 3},
    {"End", 3},
    {"f", 3},
    {"b", 3},
    {"t", 2},
    {"r", 1},
    // Keys that only redraw: Page Down, function keys, other characters,
    // the upper-case twins of the command letters.
    {"Next", 1},
    {"F1", 1},
    {"F12", 1},
    {"a", 1},
    {"z", 1},
    {"1", 1},
    {"space", 1},
    {"Delete", 1},
    {"F", 1},
    {"B", 1},
    {"R", 1},
    {"T", 1},
};

// Buttons 4 and 5 are the wheel, 6 and 7 the sideways wheel, 8 and 9 back
// and forward: tarnik ignores them all.
const int FirstIgnoredButton = 4, LastIgnoredButton = 9;

class Soak {
public:
    Soak(TarnikApp& app, unsigned seed) : app_(app), random_(seed) {
        for (const Key& key : Keys) {
            weights_.push_back(key.weight);
        }
        expectedFrames_ = app_.frames();
    }

    // One random event: a key press (70 %), a drag (20 %) or a click of an
    // ignored button (10 %).
    void event() {
        const int kind = pick(100);
        if (kind < 70) {
            std::discrete_distribution<int> which(weights_.begin(), weights_.end());
            press(Keys[which(random_)].name);
        } else if (kind < 90) {
            drag();
        } else {
            clickIgnoredButton(point(), point());
        }
    }

    // Presses a key and keeps count of its frames and of the tumble point.
    void press(const std::string& key) {
        // A shifted key draws twice: freeglut also reports Shift itself.
        expectedFrames_ += app_.x().needsShift(key) ? 2 : 1;
        app_.press(key);
        if (key == "t") {
            tumblePointAhead = !tumblePointAhead;
        } else if (key == "r") {
            tumblePointAhead = false;
        }
        ++keys;
    }

    int expectedFrames() const { return expectedFrames_; }
    bool tumblePointAhead = false;  // t pressed an odd number of times since r
    int keys = 0, drags = 0, dragSteps = 0, ignoredClicks = 0;

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int point() { return pick(256); }

    // A drag with the left, middle or right button, from one random point to
    // another, in 1 to 6 steps; now and then an ignored button is clicked
    // between two steps.
    void drag() {
        const int button = 1 + pick(3);
        const int x0 = point(), y0 = point(), x1 = point(), y1 = point();
        const int steps = 1 + pick(6);
        const Window w = app_.window();
        dragSteps += app_.x().drag(w, button, x0, y0, x1, y1, steps, [&] {
            ++expectedFrames_;
            ASSERT_TRUE(app_.x().waitFrames(w, expectedFrames_, 30)) << "no frame for a drag step";
            if (pick(4) == 0) {
                clickIgnoredButton(-1, -1);
            }
        });
        ++drags;
    }

    // At (x, y), or where the pointer is for x < 0 (in a drag).
    void clickIgnoredButton(int x, int y) {
        if (x >= 0) {
            app_.x().mouseMove(app_.window(), x, y);  // no button held: nothing to draw
        }
        const int button = FirstIgnoredButton + pick(LastIgnoredButton - FirstIgnoredButton + 1);
        app_.x().buttonDown(button);
        app_.x().buttonUp(button);
        ++ignoredClicks;
        if (x >= 0 && pick(8) == 0) {
            EXPECT_EQ(app_.framesDuring(0.05), 0)
                << "a click of button " << button << " drew a frame";
        }
    }

    TarnikApp& app_;
    std::mt19937 random_;
    std::vector<int> weights_;
    int expectedFrames_ = 0;
};

}  // namespace

TEST(SoakDisplay, RandomKeysAndDragsKeepItDrawingAndRRestoresTheStart) {
    VirtualDisplay display;
    TarnikApp app("tarnik", withMesaDebug());
    app.resize(256, 256);

    const Image start = app.shot();
    app.drag(LeftButton, 40, 20);
    const Image tumbled = app.shot();
    app.press("r");
    ASSERT_TRUE(samePicture(app.shot(), start, "soak-reset-before"));

    Soak soak(app, Seed);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(TimeBudgetSeconds);
    int sent = 0;
    while (sent < Events && Clock::now() < deadline && !::testing::Test::HasFatalFailure()) {
        soak.event();
        ++sent;
    }
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::printf("soak (seed %u): %d events: %d keys, %d drags (%d steps), %d ignored clicks\n",
                Seed, sent, soak.keys, soak.drags, soak.dragSteps, soak.ignoredClicks);
    ASSERT_TRUE(app.running());
    if (!soak.tumblePointAhead) {
        soak.press("t");
    }

    // Every frame was caused by a key or a drag step, and none by anything else.
    app.x().settle(app.window(), 0.3, 30);
    EXPECT_EQ(app.frames(), soak.expectedFrames());

    app.press("r");
    EXPECT_TRUE(samePicture(app.shot(), start, "soak-reset-after"));
    app.drag(LeftButton, 40, 20);
    EXPECT_TRUE(samePicture(app.shot(), tumbled, "soak-tumble-after-reset"));

    EXPECT_EQ(app.stderrText(), "");
    EXPECT_EQ(app.quit("q"), 0);
}

// The soak only sees that ignored buttons draw nothing; this shows that they
// change nothing either, even in the middle of a drag, where a wrongly
// handled press would switch the drag's action or move its anchor.
TEST(SoakDisplay, IgnoredButtonsChangeNothingEvenInTheMiddleOfADrag) {
    VirtualDisplay display;
    TarnikApp app("tarnik");
    const Window w = app.window();

    // Each drag from the start state, in six steps of six pixels, with the
    // button clicked (or not, for button 0) before every step.
    auto dragWithClicks = [&](int dragButton, int clicked) {
        app.press("r");
        int expected = app.frames();
        app.x().drag(w, dragButton, 200, 200, 236, 236, 6, [&] {
            ASSERT_TRUE(app.x().waitFrames(w, ++expected, 30));
            if (clicked != 0) {
                app.x().buttonDown(clicked);
                app.x().buttonUp(clicked);
            }
        });
        app.x().settle(w, 0.2, 30);
        EXPECT_EQ(app.frames(), expected) << "a click of button " << clicked << " drew a frame";
        return app.shot();
    };

    for (int dragButton : {LeftButton, MiddleButton, RightButton}) {
        const Image plain = dragWithClicks(dragButton, 0);
        for (int clicked = FirstIgnoredButton; clicked <= LastIgnoredButton; ++clicked) {
            SCOPED_TRACE("drag with button " + std::to_string(dragButton) + ", clicks of button " +
                         std::to_string(clicked));
            EXPECT_TRUE(samePicture(
                dragWithClicks(dragButton, clicked), plain,
                "drag" + std::to_string(dragButton) + "-click" + std::to_string(clicked)));
        }
    }
    EXPECT_EQ(app.quit("q"), 0);
}
