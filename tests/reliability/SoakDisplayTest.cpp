// Soak: thousands of random key presses and mouse events on the real program.
//
// A seeded random mix of every kind of input tarnik gets (navigation keys,
// keys it ignores, shifted letters, drags with each of the three buttons
// from and to random points, wheel and extra button clicks, some of them in
// the middle of a drag) is sent through the X server, in a bounded time.
// Afterwards:
//   - it has kept answering and drawing: every key press and every drag step
//     was followed by its frame (TarnikApp waits for each one), and no other
//     input drew anything: wheel clicks, presses and releases draw no frame;
//   - it raised no GL error: with MESA_DEBUG set, Mesa reports every GL error
//     on standard error ("Mesa: User error: ..."; the gpu tests show that it
//     does), and standard error stays empty;
//   - r restores the exact start state: the same picture as at the start, and
//     a left drag from there gives the same picture as the same drag did from
//     the start (so the tumble point is the origin again, too).
//
// The window is made 256 x 256 first: the soak is about input, and frames of
// a quarter of the size let twice as many events into the time.
#include "Pictures.h"

#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

const unsigned Seed = 20240607;
const int Events = 3000;           // key presses, drags and clicks in all
const double TimeBudgetSeconds = 40;  // stop earlier than Events if this runs out

// X keysym names and how often each is drawn, relative to the others. No
// quit key: q, Q and Escape end the program.
struct Key {
    const char* name;
    int weight;
};
const Key Keys[] = {
    {"Up", 4}, {"Down", 4}, {"Left", 4}, {"Right", 4}, {"Insert", 4}, {"Prior", 4},
    {"Home", 3}, {"End", 3}, {"f", 3}, {"b", 3}, {"t", 2}, {"r", 1},
    // Keys that only redraw: Page Down, function keys, other characters,
    // the upper-case twins of the command letters.
    {"Next", 1}, {"F1", 1}, {"F12", 1}, {"a", 1}, {"z", 1}, {"1", 1}, {"space", 1},
    {"Delete", 1}, {"F", 1}, {"B", 1}, {"R", 1}, {"T", 1},
};

class Soak {
public:
    Soak(TarnikApp& app, unsigned seed) : app_(app), random_(seed) {
        for (const Key& key : Keys) {
            weights_.push_back(key.weight);
        }
        expectedFrames_ = app_.frames();
    }

    // One random event: a key press (70 %), a drag (20 %) or a click of a
    // wheel or extra button (10 %).
    void event() {
        const int kind = pick(100);
        if (kind < 70) {
            pressKey();
        } else if (kind < 90) {
            drag();
        } else {
            clickIgnoredButton(point(), point());
        }
    }

    int expectedFrames() const { return expectedFrames_; }
    int keys = 0, drags = 0, dragSteps = 0, ignoredClicks = 0;

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int point() { return pick(256); }

    void pressKey() {
        std::discrete_distribution<int> which(weights_.begin(), weights_.end());
        const std::string key = Keys[which(random_)].name;
        // A shifted key draws twice: freeglut also reports Shift itself.
        expectedFrames_ += app_.x().needsShift(key) ? 2 : 1;
        app_.press(key);
        ++keys;
    }

    // A drag with the left, middle or right button, from one random point to
    // another, in 1 to 6 steps; now and then a wheel or extra button is
    // clicked in between, which must change nothing.
    void drag() {
        const int button = 1 + pick(3);
        const int x0 = point(), y0 = point(), x1 = point(), y1 = point();
        const int steps = 1 + pick(6);
        Window w = app_.window();
        const int sent = app_.x().drag(w, button, x0, y0, x1, y1, steps, [&] {
            ++expectedFrames_;
            ASSERT_TRUE(app_.x().waitFrames(w, expectedFrames_, 30)) << "no frame for a drag step";
            if (pick(4) == 0) {
                clickIgnoredButton(-1, -1);
            }
        });
        dragSteps += sent;
        ++drags;
    }

    // Buttons 4 and 5 are the wheel, 6 and 7 the sideways wheel, 8 and 9
    // back and forward. At (x, y), or where the pointer is for x < 0.
    void clickIgnoredButton(int x, int y) {
        if (x >= 0) {
            app_.x().mouseMove(app_.window(), x, y);  // no button held: nothing to draw
        }
        const int button = 4 + pick(6);
        app_.x().buttonDown(button);
        app_.x().buttonUp(button);
        ++ignoredClicks;
    }

    TarnikApp& app_;
    std::mt19937 random_;
    std::vector<int> weights_;
    int expectedFrames_ = 0;
};

}  // namespace

TEST(SoakDisplay, RandomKeysAndDragsKeepItDrawingAndRRestoresTheStart) {
    VirtualDisplay display;
    TarnikOptions options;
    options.env = {{"MESA_DEBUG", "1"}};
    TarnikApp app("tarnik", options);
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
    while (sent < Events && Clock::now() < deadline) {
        soak.event();
        ++sent;
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    std::printf("soak (seed %u): %d events: %d keys, %d drags (%d steps), %d wheel and extra clicks\n",
                Seed, sent, soak.keys, soak.drags, soak.dragSteps, soak.ignoredClicks);
    ASSERT_TRUE(app.running());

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
