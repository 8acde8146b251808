// TarnikApp: one running tarnik (or tarnik_start) under the current X display, driven
// like a user would drive it. It makes whole-program tests short:
//
//     VirtualDisplay display;                 // first: the program needs an X server
//     TarnikApp app("tarnik");                // started, window at (0, 0), first frame drawn
//     app.press("f", 10);                     // ten key presses, ten frames
//     app.drag(LeftButton, 40, 0);            // from the window centre, 10 motion steps
//     Image picture = app.shot();
//     EXPECT_EQ(app.quit("q"), 0);
//
// Every action waits for the frames it causes, counted with XDamage (see XSession.h):
//   - press(): one frame per key press, since every key but a quit key ends in one
//     glutPostRedisplay(); a shifted key costs two, because freeglut also reports the Shift
//     key itself to the special-key callback, which redraws too.
//   - drag(): one frame per motion step; pressing and releasing the button draw none.
//   - start-up and resize(): at least one frame, then until no frame came for `settle`
//     seconds, since freeglut may draw once or twice for one configure change.
// An expected frame that does not come within `timeout` seconds (`frameTimeout` for the
// frames of input) throws TarnikAppError, so a test fails with a message instead of
// hanging; a program that ends meanwhile is noticed at once and throws too.
#pragma once

#include "Controls.h"
#include "Image.h"
#include "Process.h"
#include "ProgramWindow.h"
#include "XSession.h"

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct TarnikOptions {
    std::vector<std::string> args;  // extra command-line arguments
    Process::Environment env;       // extra environment variables
    // Command put before the program, such as a tracer or a memory checker.
    std::vector<std::string> wrapper;
    // Working directory, where the shaders are read from; empty means the build folder.
    std::string workingDir;
    std::string title = "Tarnik";  // the window to wait for
    // Text the program prints on standard output once it is set up, before its event loop
    // draws the first frame (the controls' last line); empty: do not wait for any text.
    std::string readyText = ControlsLines[std::size(ControlsLines) - 1];
    double timeout = 60;  // seconds to wait for a window, a frame or an exit
    // Seconds to wait for the frame a key press or drag step causes; 0: `timeout`. A frame
    // takes milliseconds, so a short wait tells a program that drew none quickly.
    double frameTimeout = 0;
    double settle = 0.3;  // quiet seconds that end start-up and resize
};

// What TarnikApp throws when the program does not do what it waits for. `kind` tells
// whether the program ended (with `status`, as Process::wait() gives it) or still runs
// but drew no frame (or showed no window) in time.
class TarnikAppError : public std::runtime_error {
public:
    enum Kind { Ended, NoFrame };
    TarnikAppError(Kind kind, int status, const std::string& message)
        : std::runtime_error(message), kind(kind), status(status) {}
    Kind kind;
    int status;  // the exit status when Ended, else -1
};

class TarnikApp {
public:
    // `program` is a file name in the build folder ("tarnik", "tarnik_start") or a path.
    // Throws TarnikAppError, with the program's standard error, when it ends or shows no
    // window before its first frame.
    explicit TarnikApp(const std::string& program, TarnikOptions options = {});
    ~TarnikApp();  // kills the program if it still runs

    TarnikApp(const TarnikApp&) = delete;
    TarnikApp& operator=(const TarnikApp&) = delete;

    // Presses and releases a key (an X keysym name, see XSession::key) `times` times,
    // waiting for its frames after each press. Not for the quit keys: use quit().
    void press(const std::string& key, int times = 1);
    // Drags with a button from the window centre by (dx, dy) pixels in `steps` steps.
    void drag(int button, int dx, int dy, int steps = 10);
    // Resizes the window and waits until its frames have settled.
    void resize(int width, int height);
    // The window's pixels now.
    Image shot();

    // Frames drawn since the window appeared.
    int frames();
    // Frames that arrive during the next `seconds` seconds; 0 means nothing was redrawn.
    int framesDuring(double seconds);

    // Presses a quit key and waits for the program to end; returns its exit status
    // (-1 if it is still running after the time-out).
    int quit(const std::string& key = "q");
    // Waits for the program to end by itself; returns its exit status or -1.
    int waitExit();

    bool running() { return process_->running(); }
    std::string stdoutText() const { return process_->stdoutText(); }
    // Waits until standard output holds `text` (Process::waitForOutput).
    bool waitForOutput(const std::string& text, double timeoutSeconds) {
        return process_->waitForOutput(text, timeoutSeconds);
    }
    std::string stderrText() const { return process_->stderrText(); }

    // For what the shortcuts above do not cover.
    XSession& x() { return x_; }
    Window window() const { return window_.id(); }
    Process& process() { return *process_; }
    Geometry geometry() { return x_.geometry(window()); }

private:
    [[noreturn]] void fail(const std::string& what);
    double frameTimeout() const {
        return options_.frameTimeout > 0 ? options_.frameTimeout : options_.timeout;
    }
    void waitForFrames(int count, const std::string& what, double timeout);

    TarnikOptions options_;
    XSession x_;
    std::unique_ptr<Process> process_;
    ProgramWindow window_;  // after x_, which it drives
};
