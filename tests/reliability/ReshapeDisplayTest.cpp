// reshape() with a zero width or height, in the application's own code.
//
// X never reports a window smaller than 1 x 1, but other platforms report a
// minimised window as 0 high, and GLUT passes that on. So this test compiles
// the application module in (app/main.cpp, its main() renamed), opens the
// window the way main() does under a private Xvfb and calls reshape() and
// display() itself, as GLUT would. A frame drawn at a zero size must raise no
// GL error and must leave nothing behind: once the size is back, the picture
// is exactly the one drawn before.
#include "Pictures.h"

#include "App.h"
#include "GlWindow.h"
#include "Kovra.h"
#include "VirtualDisplay.h"
#include "XSession.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// The application in this process, started once (freeglut cannot be
// initialised twice) and shared by the tests of this file.
class InProcessTarnik {
public:
    static InProcessTarnik& get() {
        static InProcessTarnik app;
        return app;
    }

    // Draws one frame with display() and returns the window's pixels.
    Image frame() {
        const int before = x_->frames(window_);
        display();
        if (!x_->waitFrames(window_, before + 1, 30)) {
            throw std::runtime_error("display() drew no frame");
        }
        return x_->capture(window_);
    }

    // Takes every pending GL error; returns the first (GL_NO_ERROR when none).
    static GLenum drainErrors() {
        GLenum first = GL_NO_ERROR;
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
            if (first == GL_NO_ERROR) {
                first = e;
            }
        }
        return first;
    }

private:
    InProcessTarnik() : display_(new VirtualDisplay()), x_(new XSession()) {
        x_->watchNewWindows();

        // main()'s start-up, up to (not into) the event loop.
        openGlWindow("Tarnik", 512, 512);
        if (chdir(TARNIK_BUILD_DIR) != 0) {  // where the shaders are
            throw std::runtime_error("cannot change to " TARNIK_BUILD_DIR);
        }
        init();
        glutDisplayFunc(display);
        glutKeyboardFunc(keyboard);
        glutSpecialFunc(keySpecial);
        glutMouseFunc(mouse);
        glutMotionFunc(motion);
        glutReshapeFunc(reshape);

        window_ = x_->findWindow("Tarnik", 30);
        if (window_ == 0) {
            throw std::runtime_error("the window did not appear");
        }
        // Let GLUT map the window and draw its first frame, then bring the
        // window fully onto the screen, where it can be read back.
        handleEventsUntil([&] { return x_->frames(window_) >= 1; });
        x_->moveWindow(window_, 0, 0);
        handleEventsUntil([] { return false; }, 0.5);
        drainErrors();
    }

    // Close freeglut's connection while the X server still runs; its exit
    // handler would otherwise find the server gone and end with status 1.
    ~InProcessTarnik() { glutExit(); }

    // Runs GLUT's event handling until done() or for at most `seconds`.
    template <typename Done>
    void handleEventsUntil(Done done, double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            glutMainLoopEvent();
            usleep(2000);
        }
    }

    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<XSession> x_;
    Window window_ = 0;
};

struct ZeroSize {
    const char* name;
    int width, height;
};

// For readable test names and failure messages.
[[maybe_unused]] void PrintTo(const ZeroSize& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}

class ReshapeDisplay : public ::testing::TestWithParam<ZeroSize> {};

}  // namespace

TEST_P(ReshapeDisplay, FrameAtZeroSizeRaisesNoErrorAndLeavesNothingBehind) {
    InProcessTarnik& app = InProcessTarnik::get();
    reshape(512, 512);
    const Image before = app.frame();

    reshape(GetParam().width, GetParam().height);
    app.frame();
    EXPECT_EQ(InProcessTarnik::drainErrors(), GLenum(GL_NO_ERROR));

    reshape(512, 512);
    EXPECT_TRUE(samePicture(app.frame(), before, std::string("reshape-") + GetParam().name));
    EXPECT_EQ(InProcessTarnik::drainErrors(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReshapeDisplay,
                         ::testing::Values(ZeroSize{"HeightZero", 512, 0},
                                           ZeroSize{"WidthZero", 0, 512},
                                           ZeroSize{"BothZero", 0, 0}, ZeroSize{"OneByZero", 1, 0}),
                         [](const ::testing::TestParamInfo<ZeroSize>& info) {
                             return std::string(info.param.name);
                         });
