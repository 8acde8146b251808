// Start-up, the window and the end of tarnik: the window and its context, the printed
// controls, the quit keys, resizing, and a whole session without a GL error.
#include "CameraCases.h"
#include "Controls.h"
#include "MesaErrors.h"
#include "TracedTarnik.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>  // after GoogleTest: Xlib defines macros such as None

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class StartupDisplay : public ::testing::Test {
protected:
    VirtualDisplay display;
};

std::string windowName(TarnikApp& app) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(app.x().display(), app.window(), &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

// "4.5 (Core Profile) Mesa 22.3.6" -> 45.
int versionNumber(const std::string& version) {
    int major = 0, minor = 0;
    std::sscanf(version.c_str(), "\"%d.%d", &major, &minor);
    return major * 10 + minor;
}

TEST_F(StartupDisplay, OpensTarnik512x512WithA32CoreContextAndClearsToGrey) {
    TracedTarnik run;
    EXPECT_EQ(windowName(run.app()), "Tarnik");
    const Geometry g = run.app().geometry();
    EXPECT_EQ(g.width, 512);
    EXPECT_EQ(g.height, 512);
    const Image picture = run.app().shot();
    ASSERT_EQ(run.finish(), 0) << run.app().stderrText();

    // The context asked for, as the program created it...
    const std::vector<const GlCall*> created = run.trace().find("glXCreateContextAttribsARB");
    ASSERT_EQ(created.size(), 1u);
    const std::string attributes = created[0]->text("attrib_list");
    EXPECT_NE(attributes.find("GLX_CONTEXT_MAJOR_VERSION_ARB, 3,"), std::string::npos)
        << attributes;
    EXPECT_NE(attributes.find("GLX_CONTEXT_MINOR_VERSION_ARB, 2,"), std::string::npos)
        << attributes;
    EXPECT_NE(attributes.find("GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB"),
              std::string::npos)
        << attributes;
    EXPECT_NE(created[0]->result, "NULL");

    // ...and the one it got, as reported to GLEW's version query (a call apitrace shows
    // only in its verbose dump).
    Process dump({"apitrace", "dump", "-v", "--color=never", "--multiline=false",
                  "--grep=glGetString", run.tracePath()});
    ASSERT_EQ(dump.wait(60), 0) << dump.stderrText();
    const GlTrace verbose = GlTrace::fromDump(dump.stdoutText());
    std::string version;
    for (const GlCall* c : verbose.find("glGetString"))
        if (c->text("name") == "GL_VERSION")
            version = c->result;
    EXPECT_GE(versionNumber(version), 32) << version;
    EXPECT_NE(version.find("Core Profile"), std::string::npos) << version;

    // The first frame clears to mid grey; the corners show nothing but the background
    // (looked at a few pixels in: the program need not redraw the edge strip that moving
    // the window into view uncovered).
    const GlFrame& first = run.trace().frames().at(0);
    const std::vector<const GlCall*> clearColor = first.find("glClearColor");
    ASSERT_EQ(clearColor.size(), 1u);
    EXPECT_EQ(clearColor[0]->number("red"), 0.5);
    EXPECT_EQ(clearColor[0]->number("green"), 0.5);
    EXPECT_EQ(clearColor[0]->number("blue"), 0.5);
    for (const auto& [x, y] : {std::pair{4, 4}, {507, 4}, {4, 507}, {507, 507}})
        EXPECT_TRUE(isGrey(picture.at(x, y)))
            << "(" << x << ", " << y << ") is " << picture.at(x, y);
}

// Each quit key ends the program at once: status 0 and no frame after the key. The
// controls are the whole of its standard output.
class QuitKeyDisplay : public ::testing::TestWithParam<const char*> {
protected:
    VirtualDisplay display;
};

TEST_P(QuitKeyDisplay, EndsWithStatusZeroAndNoFurtherFrame) {
    const std::string key = GetParam();
    TarnikApp app("tarnik");
    waitForFirstPicture(app);
    XSession& x = app.x();
    // freeglut reports Shift to the special-key callback, which redraws: let that frame
    // come first.
    const bool shift = x.needsShift(key);
    if (shift) {
        const int before = app.frames();
        x.keyDown("Shift_L");
        ASSERT_TRUE(x.waitFrames(app.window(), before + 1, 30));
    }
    const int before = app.frames();
    x.keyDown(key);
    x.keyUp(key);
    EXPECT_EQ(app.waitExit(), 0) << app.stderrText();
    XSync(x.display(), False);  // every damage report of the program is here now
    EXPECT_EQ(app.frames(), before);
    if (shift)
        x.keyUp("Shift_L");
    EXPECT_EQ(app.stdoutText(), controlsText());
}

INSTANTIATE_TEST_SUITE_P(Tarnik, QuitKeyDisplay, ::testing::Values("q", "Q", "Escape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// An 800 x 400 window gets the viewport and the aspect 2, so the picture is not squeezed:
// the marker cube stays square in pixels.
TEST_F(StartupDisplay, ResizeTo800x400KeepsThePictureUndistorted) {
    TracedTarnik run;
    run.app().resize(800, 400);
    const int resized = run.mark();
    const Image picture = run.app().shot();
    ASSERT_EQ(run.finish(), 0) << run.app().stderrText();

    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 400);
    std::vector<const GlCall*> viewports = run.trace().find("glViewport");
    ASSERT_FALSE(viewports.empty());
    EXPECT_EQ(viewports.back()->number("x"), 0);
    EXPECT_EQ(viewports.back()->number("y"), 0);
    EXPECT_EQ(viewports.back()->number("width"), 800);
    EXPECT_EQ(viewports.back()->number("height"), 400);

    const mat4 p = run.projection(resized);
    EXPECT_NEAR(p[0][0], p[1][1] / 2, 1e-6) << "aspect " << p[1][1] / p[0][0];

    EXPECT_EQ(picture.at(400, 200), White);
    const int across = runAcross(picture, 400, 200, White),
              down = runDown(picture, 400, 200, White);
    EXPECT_GT(across, 10);
    EXPECT_NEAR(across, down, 1) << "the marker is " << across << " x " << down << " pixels";
}

// Mesa reports every GL error on standard error when MESA_DEBUG is set (MesaErrors.h); a
// session that uses every key, every drag and a resize must cause none.
TEST_F(StartupDisplay, WholeSessionCausesNoGlError) {
    TarnikApp app("tarnik", withMesaDebug());
    waitForFirstPicture(app);
    for (const char* key : {"f", "b", "t", "F", "Up", "Down", "Left", "Right", "Insert", "Prior",
                            "Next", "Home", "End", "r"})
        app.press(key);
    app.drag(LeftButton, 10, 6);
    app.press("t");
    app.drag(LeftButton, -8, 4);
    app.drag(MiddleButton, 6, 6);
    app.drag(RightButton, 8, -8);
    app.resize(600, 300);
    app.press("f");
    EXPECT_EQ(app.quit("Escape"), 0);
    EXPECT_EQ(mesaGlErrors(app.stderrText()), std::vector<std::string>{}) << app.stderrText();
    EXPECT_EQ(app.stdoutText(), controlsText());
}

}  // namespace
