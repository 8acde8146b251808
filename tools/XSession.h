// XSession: one Xlib connection to the current DISPLAY, used to find a program's window,
// move and resize it, send it real input and read its pixels and frames back.
//
// Input goes through the XTEST extension, so the X server treats it like a real keyboard
// and mouse: keys go to the window that has the input focus (call focus() first; there is
// no window manager to give it), mouse events to the window under the pointer.
//
// Frames are counted with the DAMAGE extension. Under Xvfb, Mesa's llvmpipe shows every
// buffer swap by writing the whole back buffer into the window, and the server reports
// each such write as one damage notification. So each glutSwapBuffers() is exactly one
// notification, also when freeglut folds many input events into fewer frames; the
// support tests check this against the glXSwapBuffers calls that apitrace records.
// Two things done to the window itself need care:
//   - moving a window makes the server copy its old contents: one notification that is
//     no frame (plus the frame the program draws for a newly exposed strip, if any);
//   - a resize makes freeglut draw one or two frames, depending on how its events batch.
// So after a move or a resize, let the frames settle() before counting again.
//
// The connection replaces Xlib's default error handler (which ends the process) with one
// that ignores errors; the handler is process-wide.
//
//     XSession x;
//     x.watchNewWindows();                    // before the program starts
//     ... start the program ...
//     Window w = x.findWindow("Tarnik", 30);
//     int before = x.frames(w);
//     x.key("f");
//     x.waitFrames(w, before + 1, 10);
//     Image picture = x.capture(w);
#pragma once

#include "Image.h"

#include <functional>
#include <map>
#include <string>

// The two Xlib types in this interface, declared as Xlib does, so that including this
// header does not bring in Xlib's macros (None, True, Bool, Status, ...), which clash
// with GoogleTest and other code. Include <X11/Xlib.h> yourself to use display().
typedef unsigned long Window;
typedef struct _XDisplay Display;

enum MouseButton { LeftButton = 1, MiddleButton = 2, RightButton = 3 };

struct Geometry {
    int x = 0, y = 0;  // top-left corner on the screen
    int width = 0, height = 0;
};

class XSession {
public:
    XSession();  // connects to $DISPLAY; throws std::runtime_error if that fails
    ~XSession();

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    Display* display() const { return display_; }
    // Waits until the server has handled every request sent so far (a round trip).
    void sync();

    // Windows
    // From now on every new top-level window gets a frame counter as soon as it is created,
    // so that not even its first frame is missed. Call it before starting the program.
    void watchNewWindows();
    // The first top-level window whose WM_NAME is title, or 0 (None) after timeoutSeconds.
    Window findWindow(const std::string& title, double timeoutSeconds);
    bool waitViewable(Window w, double timeoutSeconds);
    Geometry geometry(Window w);
    Geometry screen();  // the whole screen: x and y are 0
    void moveWindow(Window w, int x, int y);
    void resizeWindow(Window w, int width, int height);
    void focus(Window w);
    // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void closeWindow(Window w);

    // Keyboard. Names are X keysym names: "f", "F", "Escape", "Up", "Down", "Left",
    // "Right", "Insert", "Prior" (Page Up), "Next" (Page Down), "Home", "End", ...
    // key() presses and releases the key, holding Shift around it if the keysym is on the
    // shifted level (so "F" and "Q" give upper-case letters). Throws on unknown names.
    void key(const std::string& keysymName);
    void keyDown(const std::string& keysymName);  // no Shift added
    void keyUp(const std::string& keysymName);
    bool needsShift(const std::string& keysymName);

    // Mouse; x and y are window coordinates (origin top-left, y downwards).
    void mouseMove(Window w, int x, int y);
    void buttonDown(int button);
    void buttonUp(int button);
    // Moves to (x0, y0), presses the button, moves in `steps` equal steps to (x1, y1)
    // (points that round to the same pixel are sent once) and releases the button.
    // afterStep, if given, runs after each motion step, e.g. to wait for its frame.
    // Returns the number of motion steps sent while the button was held.
    int drag(Window w, int button, int x0, int y0, int x1, int y1, int steps,
             const std::function<void()>& afterStep = {});
    // The same, but stops after the first step for which keepOn returns false, leaving the
    // button held down (the caller's to release); returns whether it got to the end.
    bool dragWhile(Window w, int button, int x0, int y0, int x1, int y1, int steps,
                   const std::function<bool()>& keepOn);

    // Pixels of the whole window; it must be fully on the screen.
    Image capture(Window w);

    // Frames
    void watchFrames(Window w);  // start counting frames of w (no-op if already counted)
    int frames(Window w);        // frames of w seen so far (handles pending events first)
    // Waits until frames(w) >= count; false on time-out.
    bool waitFrames(Window w, int count, double timeoutSeconds);
    // Handles events for exactly `seconds` and returns how many frames of w arrived.
    int framesDuring(Window w, double seconds);
    // Waits until no frame of w has arrived for quietSeconds (at most timeoutSeconds in
    // all) and returns how many frames arrived meanwhile.
    int settle(Window w, double quietSeconds, double timeoutSeconds);

private:
    // Handles the events that are queued now, then waits for more up to timeoutSeconds.
    void handleEvents(double timeoutSeconds);
    void handleEvent(union _XEvent& event);
    unsigned int keycode(const std::string& keysymName);

    Display* display_ = nullptr;
    int damageEvent_ = 0;  // first event number of the DAMAGE extension
    bool watchingNew_ = false;
    struct Counter {
        unsigned long damage = 0;  // the server's Damage object
        int frames = 0;
        bool destroyed = false;  // the window is gone; its id may come back
    };
    std::map<Window, Counter> counters_;
};
