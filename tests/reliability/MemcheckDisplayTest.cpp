// A short scripted session of the real program under valgrind's memcheck,
// and the same session under LeakSanitizer in the sanitizer build.
//
// memcheck watches every memory access of the whole process: reads of freed
// or unallocated memory, uninitialised values that decide anything, bad
// frees, and at exit the blocks nobody points to any more. The session
// exercises all of tarnik's code paths once (start-up, the keys, the three
// drags, a left drag that leaves the window and comes back, the t and r
// keys, a resize, quitting with q, which runs the static destructors) and
// must end with no error and no definitely lost block. LeakSanitizer checks
// the blocks lost at exit the same way, and turns a leak into a failing
// exit status.
//
// What valgrind.supp and lsan.supp hide comes from the driver and the X
// libraries only (see there); a fault in our own code is never suppressed,
// even when it surfaces inside the driver (for example a bad pointer handed
// to a GL call shows up with our function in its stack, outside the
// suppressed patterns).
//
// Mesa's llvmpipe is slow under valgrind, so the session is small and the
// window is made small before it. The memcheck run is skipped in the
// sanitizer build (valgrind cannot run programs built with
// AddressSanitizer), the LeakSanitizer run in the other builds.
#include "TarnikApp.h"
#include "VirtualDisplay.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#ifndef TARNIK_VALGRIND_SUPPRESSIONS
#error \
    "TARNIK_VALGRIND_SUPPRESSIONS must name valgrind.supp (tests/reliability/CMakeLists.txt sets it)"
#endif

namespace {

bool sanitizerBuild() {
#if defined(TARNIK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A left drag that leaves the window over its right edge and comes back to
// where it started. While the button is held, the X server keeps sending
// the motion to the window, outside it too, and each motion draws a frame.
void dragOutOfTheWindowAndBack(TarnikApp& app) {
    XSession& x = app.x();
    const Window w = app.window();
    const Geometry g = app.geometry();
    const int x0 = g.width / 2, y = g.height / 2;
    x.mouseMove(w, x0, y);
    x.buttonDown(LeftButton);
    int expected = app.frames();
    for (int to : {x0 + 10, g.width + 30, g.width + 60, x0 + 10, x0}) {
        x.mouseMove(w, to, y);
        ASSERT_TRUE(x.waitFrames(w, ++expected, 120)) << "no frame for the motion to x = " << to;
    }
    x.buttonUp(LeftButton);
}

// The session both runs share; ends with the program's exit status.
int scriptedSession(TarnikApp& app) {
    app.resize(128, 128);
    app.press("f", 2);
    app.press("b");
    app.press("Up");
    app.press("Insert");
    app.press("Home");
    app.press("t");
    app.drag(LeftButton, 12, 6, 3);
    app.drag(MiddleButton, 0, 8, 2);
    app.drag(RightButton, 8, 0, 2);
    dragOutOfTheWindowAndBack(app);
    dragOutOfTheWindowAndBack(app);
    app.press("r");
    return app.quit("q");
}

}  // namespace

TEST(MemcheckDisplay, ScriptedSessionHasNoErrorAndNoDefiniteLeak) {
    if (sanitizerBuild()) {
        GTEST_SKIP() << "valgrind cannot run programs built with AddressSanitizer";
    }
    const std::string log =
        ::testing::TempDir() + "tarnik-memcheck-" + std::to_string(getpid()) + ".log";
    VirtualDisplay display;
    TarnikOptions options;
    options.wrapper = {"valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
                       "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                       // Name the driver's frames even after it is unloaded at exit,
                       // so that its leaks can be suppressed by library.
                       "--keep-debuginfo=yes", "--num-callers=40",
                       "--suppressions=" TARNIK_VALGRIND_SUPPRESSIONS, "--log-file=" + log};
    options.timeout = 180;  // start-up alone takes several seconds under valgrind
    TarnikApp app("tarnik", options);
    const int status = scriptedSession(app);

    const std::string report = readFile(log);
    EXPECT_EQ(status, 0) << "memcheck's report:\n" << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    const bool noDefiniteLeak = report.find("definitely lost: 0 bytes") != std::string::npos ||
                                report.find("no leaks are possible") != std::string::npos;
    EXPECT_TRUE(noDefiniteLeak) << report;
    if (!::testing::Test::HasFailure()) {
        std::remove(log.c_str());  // kept for a look when the test failed
    }
}

// In the sanitizer build the program checks its own leaks at exit, with the
// suppressions of lsan.supp (TarnikApp sets them), and exits with
// LeakSanitizer's status 23 instead of 0 if it finds one.
TEST(LeakCheckDisplay, ScriptedSessionLeaksNothing) {
    if (!sanitizerBuild()) {
        GTEST_SKIP() << "LeakSanitizer runs in the sanitizer build (-DTARNIK_SANITIZE=ON) only";
    }
    VirtualDisplay display;
    TarnikApp app("tarnik");
    const int status = scriptedSession(app);
    EXPECT_EQ(status, 0) << "standard error:\n" << app.stderrText();
}
