/*
 * Finds a program's window by title, puts it where it can be seen and focused, and sends it paced
 * keys and drags through the XSession. find() must succeed first, because the other window calls
 * use the id it stores.
 */
#include "ProgramWindow.h"

#ifndef TARNIK_BUILD_DIR
#error "TARNIK_BUILD_DIR must name the build folder (the tarnik_drive target sets it)"
#endif

std::string programFile(const std::string& program) {
    return program.find('/') == std::string::npos ? std::string(TARNIK_BUILD_DIR) + "/" + program
                                                  : program;
}

bool ProgramWindow::find(Process& process, const std::string& title, double timeout) {
    // In short slices, so that a program that ends meanwhile is noticed at once.
    const double slice = 0.05;
    // waited adds up slices, not clock time. A timeout of 0 still gives one look, and a window
    // found earlier returns true at once.
    for (double waited = 0; !window_; waited += slice) {
        if (!process.running() || waited > timeout)
            return false;
        window_ = x_.findWindow(title, slice);
    }
    return true;
}

void ProgramWindow::bringOnScreen() {
    // A window partly on the screen stays put; x = -5000 with width 300 ends at -4700 and is
    // moved.
    const Geometry at = x_.geometry(window_), screen = x_.screen();
    if (at.x + at.width <= 0 || at.y + at.height <= 0 || at.x >= screen.width ||
        at.y >= screen.height)
        x_.moveWindow(window_, 0, 0);
}

void ProgramWindow::place() {
    // Without a window manager freeglut leaves the window at (-1, -1), one pixel off the
    // screen, where it cannot be read back or pointed at.
    x_.moveWindow(window_, 0, 0);
    x_.focus(window_);
}

int ProgramWindow::inputsOf(const std::string& key) { return x_.needsShift(key) ? 2 : 1; }

bool ProgramWindow::press(const std::string& key, Pacing pacing,
                          const std::function<bool(int)>& handled) {
    if (pacing == WholePress) {
        x_.key(key);
        return handled(inputsOf(key));
    }
    const bool shift = x_.needsShift(key);
    if (shift) {
        x_.keyDown("Shift_L");
        if (!handled(1))
            return false;
    }
    x_.keyDown(key);
    x_.keyUp(key);
    if (!handled(1))
        return false;
    // Shift is let go only after the key was handled, and its release is not waited for.
    if (shift)
        x_.keyUp("Shift_L");
    return true;
}

bool ProgramWindow::drag(int button, int dx, int dy, int steps,
                         const std::function<bool()>& handled) {
    // Only the size matters here: a 300x200 window with dx 40, dy 0 is dragged from (150, 100) to
    // (190, 100).
    const Geometry g = x_.geometry(window_);
    const int x0 = g.width / 2, y0 = g.height / 2;
    return x_.dragWhile(window_, button, x0, y0, x0 + dx, y0 + dy, steps, handled);
}
