#include "TarnikApp.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#ifndef TARNIK_BUILD_DIR
#error "TARNIK_BUILD_DIR must name the build folder (the tarnik_testsupport target sets it)"
#endif

TarnikApp::TarnikApp(const std::string& program, TarnikOptions options)
    : options_(std::move(options)) {
    const std::string buildDir = TARNIK_BUILD_DIR;
    std::vector<std::string> argv = options_.wrapper;
    argv.push_back(program.find('/') == std::string::npos ? buildDir + "/" + program : program);
    argv.insert(argv.end(), options_.args.begin(), options_.args.end());

    // Count frames from the moment the window exists, so that the first is never missed.
    x_.watchNewWindows();
    process_ = std::make_unique<Process>(
        argv, options_.workingDir.empty() ? buildDir : options_.workingDir, options_.env);

    for (double waited = 0; !window_; waited += 0.05) {
        if (!process_->running())
            fail("ended before it opened its window");
        if (waited > options_.timeout)
            fail("opened no window titled \"" + options_.title + "\"");
        window_ = x_.findWindow(options_.title, 0.05);
    }
    if (!x_.waitViewable(window_, options_.timeout))
        fail("never showed its window");
    // A window placed wholly off the screen (-geometry 300x300-5000-5000, say) shows
    // nothing, so the server reports no frame of it: bring it on the screen first.
    const Geometry at = geometry(), screen = x_.screen();
    if (at.x + at.width <= 0 || at.y + at.height <= 0 || at.x >= screen.width ||
        at.y >= screen.height)
        x_.moveWindow(window_, 0, 0);
    // Only a program that has finished its set-up draws; waiting for its text first keeps
    // anything else the window may show meanwhile from passing for the first frame.
    if (!options_.readyText.empty() &&
        !process_->waitForOutput(options_.readyText, options_.timeout))
        fail(process_->running() ? "never printed \"" + options_.readyText + "\""
                                 : "ended before it was set up");
    waitForFrames(1, "first frame", options_.timeout);

    // Without a window manager freeglut leaves the window at (-1, -1), one pixel off the
    // screen, where it cannot be read back. Moving it makes the server copy the old
    // contents and the program redraw the uncovered strip, so let those settle.
    x_.moveWindow(window_, 0, 0);
    x_.focus(window_);
    x_.settle(window_, options_.settle, options_.timeout);
}

TarnikApp::~TarnikApp() { process_->kill(); }

void TarnikApp::fail(const std::string& what) {
    std::string message = "TarnikApp: the program " + what;
    const bool ended = !process_->running();
    const int status = ended ? process_->wait(0) : -1;
    if (ended)
        message += " (" + Process::describeStatus(status) + ")";
    // What the program could not do may have a cause outside it.
    const std::string outputs = process_->outputTrouble();
    const std::string limits = Process::tightLimits();
    if (!outputs.empty())
        message += " (" + outputs + ")";
    if (!limits.empty())
        message += " (" + limits + ")";
    message += "; its standard error:\n" + process_->stderrText();
    throw TarnikAppError(ended ? TarnikAppError::Ended : TarnikAppError::NoFrame, status, message);
}

void TarnikApp::waitForFrames(int count, const std::string& what, double timeout) {
    // In short slices, so that a program that crashes or exits meanwhile is told at once.
    const double slice = 0.02;
    for (double waited = 0; !x_.waitFrames(window_, count, std::min(slice, timeout - waited));
         waited += slice) {
        if (!process_->running())
            fail("ended while it was expected to draw a frame for " + what);
        if (waited + slice >= timeout)
            fail("drew no frame for " + what);
    }
}

void TarnikApp::press(const std::string& key, int times) {
    const bool shift = x_.needsShift(key);
    int expected = frames();
    for (int i = 0; i < times; ++i) {
        if (shift) {
            x_.keyDown("Shift_L");
            waitForFrames(++expected, "the Shift key before \"" + key + "\"", frameTimeout());
        }
        x_.keyDown(key);
        x_.keyUp(key);
        waitForFrames(++expected, "the key \"" + key + "\"", frameTimeout());
        if (shift)
            x_.keyUp("Shift_L");
    }
}

void TarnikApp::drag(int button, int dx, int dy, int steps) {
    const Geometry g = geometry();
    const int x0 = g.width / 2, y0 = g.height / 2;
    // Wait for each step's frame before the next motion, so that every motion event is
    // handled (and drawn) on its own.
    int expected = frames();
    x_.drag(window_, button, x0, y0, x0 + dx, y0 + dy, steps,
            [&] { waitForFrames(++expected, "a drag step", frameTimeout()); });
}

void TarnikApp::resize(int width, int height) {
    const Geometry g = geometry();
    if (g.width == width && g.height == height)
        return;  // the server reports no change, so nothing is redrawn
    const int before = frames();
    x_.resizeWindow(window_, width, height);
    waitForFrames(before + 1, "the resize", options_.timeout);
    x_.settle(window_, options_.settle, options_.timeout);
}

Image TarnikApp::shot() {
    frames();  // take in pending notifications; each frame is complete once reported
    return x_.capture(window_);
}

int TarnikApp::frames() { return x_.frames(window_); }

int TarnikApp::framesDuring(double seconds) { return x_.framesDuring(window_, seconds); }

int TarnikApp::quit(const std::string& key) {
    x_.key(key);
    return waitExit();
}

int TarnikApp::waitExit() { return process_->wait(options_.timeout); }
