// Window edge cases of the real program: extreme sizes, sizes the driver cannot draw, a
// burst of resizes.
//
// After any of them the picture must come back exactly as a fresh program
// draws it at the same size, and stay undistorted: the viewport and the
// aspect ratio follow the window, so the white marker cube in the middle is
// square on the screen whatever the window's shape.
//
// A height of 0 cannot be made through X (a window is at least 1 x 1); the
// in-process ReshapeDisplay tests hand reshape() zero sizes directly.
#include "Pictures.h"

#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Size {
    int width, height;
};

std::string text(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

const Pixel White{255, 255, 255};

// The white pixels in a straight line through the middle of the window, in
// one direction (dx, dy), starting at the centre pixel.
int whiteRun(const Image& picture, int dx, int dy) {
    int x = picture.width / 2, y = picture.height / 2, n = 0;
    while (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
           picture.at(x, y) == White) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

// The marker cube faces the camera, so its white front face is a square;
// a wrong aspect ratio would stretch it into a rectangle. Width and height
// are counted through the centre, so a pixel of rounding either way is fine.
void expectSquareMarker(const Image& picture) {
    const int across = whiteRun(picture, 1, 0) + whiteRun(picture, -1, 0) - 1;
    const int down = whiteRun(picture, 0, 1) + whiteRun(picture, 0, -1) - 1;
    EXPECT_GT(across, 4) << "no white marker cube in the middle";
    EXPECT_NEAR(across, down, 1) << "the marker is " << across << " x " << down << " pixels";
}

}  // namespace

TEST(WindowEdgeDisplay, ExtremeSizesAndBackGiveTheStartPictureAgain) {
    VirtualDisplay display;
    TarnikApp app("tarnik");
    const Image start = app.shot();
    expectSquareMarker(start);

    // 1 x 1, the thinnest strips both ways, and larger than the screen.
    const Size extremes[] = {{1, 1}, {1, 512}, {512, 1}, {2, 3}, {1600, 1}, {1500, 1200}};
    for (Size size : extremes) {
        SCOPED_TRACE(text(size));
        app.resize(size.width, size.height);
        ASSERT_TRUE(app.running());
        app.resize(512, 512);
        EXPECT_TRUE(samePicture(app.shot(), start, "after-" + text(size)));
    }
    EXPECT_EQ(app.quit("q"), 0);
}

TEST(WindowEdgeDisplay, BurstOfResizesEndsUndistorted) {
    VirtualDisplay display;
    const Size last{800, 400};
    Image afterBurst;
    {
        TarnikApp app("tarnik");
        const Image start = app.shot();

        // Forty resizes sent at once, without waiting for a frame in between,
        // so that freeglut gets them in batches; seeded, so every run is alike.
        std::mt19937 random(4711);
        std::uniform_int_distribution<int> side(1, 1000);
        for (int i = 0; i < 40; ++i) {
            app.x().resizeWindow(app.window(), side(random), side(random));
        }
        app.resize(last.width, last.height);
        ASSERT_TRUE(app.running());
        afterBurst = app.shot();
        expectSquareMarker(afterBurst);

        app.resize(512, 512);
        EXPECT_TRUE(samePicture(app.shot(), start, "burst-then-512x512"));
        EXPECT_EQ(app.quit("q"), 0);
    }

    // The same size reached in one step by a fresh program.
    TarnikApp fresh("tarnik");
    fresh.resize(last.width, last.height);
    EXPECT_TRUE(samePicture(afterBurst, fresh.shot(), "burst-vs-fresh-" + text(last)));
    EXPECT_EQ(fresh.quit("q"), 0);
}

// X takes a window of any size up to 65535 x 65535, but the driver cannot draw one much
// larger than its largest viewport. Such a window is shrunk back to the largest size the
// driver draws (never below 1024), the program keeps running, and at 512 x 512 the start
// picture comes back.
TEST(WindowEdgeDisplay, SizesTheDriverCannotDrawAreShrunkAndTheProgramRuns) {
    VirtualDisplay display;
    TarnikApp app("tarnik");
    const Image start = app.shot();
    const Size tooLarge[] = {{32767, 32767}, {65535, 65535}, {40000, 300}};
    for (Size size : tooLarge) {
        SCOPED_TRACE(text(size));
        const int before = app.frames();
        app.x().resizeWindow(app.window(), size.width, size.height);
        // A frame of the shrunk window (at 16384 x 16384 the software renderer takes
        // a while over it).
        EXPECT_TRUE(app.x().waitFrames(app.window(), before + 1, 120))
            << "no frame after the shrink";
        // freeglut may draw a second frame for the resize; each takes up to seconds on a
        // busy machine, so wait for a long quiet spell before the next resize.
        app.x().settle(app.window(), 5, 120);
        ASSERT_TRUE(app.running()) << app.stderrText();
        const Geometry g = app.geometry();
        EXPECT_LT(g.width, size.width);
        EXPECT_GE(g.width, 1024);
        EXPECT_LE(g.height, size.height);
        app.resize(512, 512);
        app.x().settle(app.window(), 2, 120);
        EXPECT_TRUE(samePicture(app.shot(), start, "after-" + text(size)));
    }
    EXPECT_EQ(app.quit("q"), 0);
}
