// ProgramWindow: how the tools drive one freeglut program's window, written once for the
// whole-program tests (TarnikApp) and the exercise kit's probe runs (kit/ProbeRun):
// where the program file lies, how its window is found, placed and focused, and how key
// presses and drags are paced.
//
//     XSession x;
//     x.watchNewWindows();                        // before the program starts
//     Process program({programFile("tarnik")}, TARNIK_BUILD_DIR);
//     ProgramWindow window(x);
//     if (!window.find(program, "Tarnik", 30)) ... // it ended, or showed no window in time
//     window.place();                             // at (0, 0), with the keyboard focus
//     window.press("F", ProgramWindow::EachInput, [&](int inputs) { ...wait...; return true; });
//
// Pacing: after each input the caller's `handled` waits for what the input causes and
// says whether it came; the press or drag stops at the first input that was not handled.
// freeglut reports a Shift key held for an upper-case letter to the special-key callback
// too, so a shifted key is two input callbacks: inputsOf() says how many.
#pragma once

#include "Process.h"
#include "XSession.h"

#include <functional>
#include <string>

// The program to run: a file name ("tarnik", "tarnik_start") in the build folder, or a path
// (anything with a '/'), which is taken as it is.
std::string programFile(const std::string& program);

class ProgramWindow {
public:
    explicit ProgramWindow(XSession& x) : x_(x) {}

    // Waits for the top-level window titled `title` while `process` runs, at most `timeout`
    // seconds; false when the program ended first or the time ran out (its running() says
    // which). Watch for new windows (XSession::watchNewWindows) before the program starts.
    bool find(Process& process, const std::string& title, double timeout);
    Window id() const { return window_; }

    // A window placed wholly off the screen (-geometry 300x300-5000-5000, say) shows
    // nothing, so the server reports no frame of it: this brings it on the screen.
    void bringOnScreen();
    // Places the window at (0, 0) and gives it the keyboard focus (there is no window
    // manager to give it). Moving a window makes the server copy its old contents and the
    // program redraw any strip that came into view: let frames settle after it.
    void place();

    // How the inputs of a key press are paced: EachInput waits after each input callback
    // (after the Shift key, then after the key), which frames counted with XDamage need,
    // since freeglut may draw one frame for inputs that come together; WholePress sends the
    // whole press, Shift released, and waits once for all its callbacks.
    enum Pacing { EachInput, WholePress };
    // Input callbacks one press of `key` causes: 2 for a shifted key, else 1.
    int inputsOf(const std::string& key);
    // Presses and releases `key` (an X keysym name, see XSession::key) once, calling
    // `handled(callbacks)` after the input that causes `callbacks` callbacks; false when
    // it said one was not handled (then Shift may still be held: the caller releases it).
    bool press(const std::string& key, Pacing pacing, const std::function<bool(int)>& handled);
    // Drags with `button` from the window's centre by (dx, dy) pixels in `steps` steps,
    // calling `handled()` after each motion step; the press and the release of the button
    // draw nothing. False when a step was not handled: the button is left held down then.
    bool drag(int button, int dx, int dy, int steps, const std::function<bool()>& handled);

private:
    XSession& x_;
    Window window_ = 0;
};
