#include "TarnikApp.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

TarnikApp::TarnikApp(const std::string& program, TarnikOptions options)
    : options_(std::move(options)), window_(x_) {
    const std::string buildDir = TARNIK_BUILD_DIR;
    std::vector<std::string> argv = options_.wrapper;
    argv.push_back(programFile(program));
    argv.insert(argv.end(), options_.args.begin(), options_.args.end());

    // Count frames from the moment the window exists, so that the first is never missed.
    x_.watchNewWindows();
    process_ = std::make_unique<Process>(
        argv, options_.workingDir.empty() ? buildDir : options_.workingDir, options_.env);

    if (!window_.find(*process_, options_.title, options_.timeout))
        fail(process_->running() ? "opened no window titled \"" + options_.title + "\""
                                 : "ended before it opened its window");
    if (!x_.waitViewable(window(), options_.timeout))
        fail("never showed its window");
    window_.bringOnScreen();
    // Only a program that has finished its set-up draws; waiting for its text first keeps
    // anything else the window may show meanwhile from passing for the first frame.
    if (!options_.readyText.empty() &&
        !process_->waitForOutput(options_.readyText, options_.timeout))
        fail(process_->running() ? "never printed \"" + options_.readyText + "\""
                                 : "ended before it was set up");
    waitForFrames(1, "first frame", options_.timeout);
    // Placing the window makes the server copy it and the program redraw: let that settle.
    window_.place();
    x_.settle(window(), options_.settle, options_.timeout);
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
    for (double waited = 0; !x_.waitFrames(window(), count, std::min(slice, timeout - waited));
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
        bool shiftDrawn = !shift;  // a shifted key's first input is the Shift key's
        window_.press(key, ProgramWindow::EachInput, [&](int) {
            waitForFrames(
                ++expected,
                shiftDrawn ? "the key \"" + key + "\"" : "the Shift key before \"" + key + "\"",
                frameTimeout());
            shiftDrawn = true;
            return true;
        });
    }
}

void TarnikApp::drag(int button, int dx, int dy, int steps) {
    // Wait for each step's frame before the next motion, so that every motion event is
    // handled (and drawn) on its own.
    int expected = frames();
    window_.drag(button, dx, dy, steps, [&] {
        waitForFrames(++expected, "a drag step", frameTimeout());
        return true;
    });
}

void TarnikApp::resize(int width, int height) {
    const Geometry g = geometry();
    if (g.width == width && g.height == height)
        return;  // the server reports no change, so nothing is redrawn
    const int before = frames();
    x_.resizeWindow(window(), width, height);
    waitForFrames(before + 1, "the resize", options_.timeout);
    x_.settle(window(), options_.settle, options_.timeout);
}

Image TarnikApp::shot() {
    frames();  // take in pending notifications; each frame is complete once reported
    return x_.capture(window());
}

int TarnikApp::frames() { return x_.frames(window()); }

int TarnikApp::framesDuring(double seconds) { return x_.framesDuring(window(), seconds); }

int TarnikApp::quit(const std::string& key) {
    x_.key(key);
    return waitExit();
}

int TarnikApp::waitExit() { return process_->wait(options_.timeout); }
