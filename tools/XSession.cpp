#include "XSession.h"

#include "Process.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <poll.h>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double secondsUntil(Clock::time_point t) {
    return std::chrono::duration<double>(t - Clock::now()).count();
}

// Xlib's default error handler ends the process. The errors a test connection can meet
// are harmless races, such as asking about a window that its program has just destroyed,
// so they are ignored; the calls that matter check their results themselves.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XSession::XSession() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        const std::string limits = Process::tightLimits();  // a descriptor limit, say
        throw std::runtime_error("XSession: cannot open the X display (is DISPLAY set?" +
                                 (limits.empty() ? "" : " " + limits) + ")");
    }
    XSetErrorHandler(ignoreXError);
    int event, error, major, minor;
    const char* missing = nullptr;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        missing = "XTEST";
    // DAMAGE wants its version agreed on before any other request.
    else if (!XDamageQueryExtension(display_, &damageEvent_, &error) ||
             !XDamageQueryVersion(display_, &major, &minor))
        missing = "DAMAGE";
    if (missing) {
        XCloseDisplay(display_);
        throw std::runtime_error(std::string("XSession: the X server has no ") + missing +
                                 " extension");
    }
}

XSession::~XSession() { XCloseDisplay(display_); }

void XSession::sync() { XSync(display_, False); }

// ---- Windows --------------------------------------------------------------------------

void XSession::watchNewWindows() {
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
    watchingNew_ = true;
}

Window XSession::findWindow(const std::string& title, double timeoutSeconds) {
    const auto deadline = after(timeoutSeconds);
    while (true) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(display_, children[i], &name) && name) {
                    if (title == name)
                        found = children[i];
                    XFree(name);
                }
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        if (secondsUntil(deadline) <= 0)
            return 0;
        handleEvents(0.01);
    }
}

bool XSession::waitViewable(Window w, double timeoutSeconds) {
    const auto deadline = after(timeoutSeconds);
    while (true) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, w, &attributes) && attributes.map_state == IsViewable)
            return true;
        if (secondsUntil(deadline) <= 0)
            return false;
        handleEvents(0.01);
    }
}

Geometry XSession::geometry(Window w) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, w, &attributes))
        throw std::runtime_error("XSession::geometry: no such window");
    Geometry g;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

Geometry XSession::screen() {
    Geometry g;
    g.width = DisplayWidth(display_, DefaultScreen(display_));
    g.height = DisplayHeight(display_, DefaultScreen(display_));
    return g;
}

void XSession::moveWindow(Window w, int x, int y) {
    XMoveWindow(display_, w, x, y);
    XSync(display_, False);
}

void XSession::resizeWindow(Window w, int width, int height) {
    XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

void XSession::focus(Window w) {
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    XSync(display_, False);
}

void XSession::closeWindow(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &event);
    XSync(display_, False);
}

// ---- Keyboard -------------------------------------------------------------------------

unsigned int XSession::keycode(const std::string& keysymName) {
    const KeySym sym = XStringToKeysym(keysymName.c_str());
    if (sym == NoSymbol)
        throw std::invalid_argument("XSession: unknown key name \"" + keysymName + "\"");
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0)
        throw std::invalid_argument("XSession: the keyboard has no key for \"" + keysymName + "\"");
    return code;
}

bool XSession::needsShift(const std::string& keysymName) {
    const KeySym sym = XStringToKeysym(keysymName.c_str());
    const unsigned int code = keycode(keysymName);
    return XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 0) != sym &&
           XkbKeycodeToKeysym(display_, static_cast<KeyCode>(code), 0, 1) == sym;
}

void XSession::keyDown(const std::string& keysymName) {
    XTestFakeKeyEvent(display_, keycode(keysymName), True, CurrentTime);
    XSync(display_, False);
}

void XSession::keyUp(const std::string& keysymName) {
    XTestFakeKeyEvent(display_, keycode(keysymName), False, CurrentTime);
    XSync(display_, False);
}

void XSession::key(const std::string& keysymName) {
    const bool shift = needsShift(keysymName);
    if (shift)
        keyDown("Shift_L");
    keyDown(keysymName);
    keyUp(keysymName);
    if (shift)
        keyUp("Shift_L");
}

// ---- Mouse ----------------------------------------------------------------------------

void XSession::mouseMove(Window w, int x, int y) {
    int rootX, rootY;
    Window child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XSession::buttonDown(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XSync(display_, False);
}

void XSession::buttonUp(int button) {
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    XSync(display_, False);
}

int XSession::drag(Window w, int button, int x0, int y0, int x1, int y1, int steps,
                   const std::function<void()>& afterStep) {
    int sent = 0;
    dragWhile(w, button, x0, y0, x1, y1, steps, [&] {
        if (afterStep)
            afterStep();
        ++sent;
        return true;
    });
    return sent;
}

bool XSession::dragWhile(Window w, int button, int x0, int y0, int x1, int y1, int steps,
                         const std::function<bool()>& keepOn) {
    mouseMove(w, x0, y0);
    buttonDown(button);
    int lastX = x0, lastY = y0;
    for (int i = 1; i <= steps; ++i) {
        const int x = x0 + static_cast<int>(std::lround(double(x1 - x0) * i / steps));
        const int y = y0 + static_cast<int>(std::lround(double(y1 - y0) * i / steps));
        if (x == lastX && y == lastY)
            continue;
        mouseMove(w, x, y);
        if (!keepOn())
            return false;
        lastX = x;
        lastY = y;
    }
    buttonUp(button);
    return true;
}

// ---- Pixels ---------------------------------------------------------------------------

Image XSession::capture(Window w) {
    const Geometry g = geometry(w);
    XImage* picture = XGetImage(display_, w, 0, 0, static_cast<unsigned>(g.width),
                                static_cast<unsigned>(g.height), AllPlanes, ZPixmap);
    if (!picture)
        throw std::runtime_error(
            "XSession::capture: XGetImage failed (is the window fully on the screen?)");
    // Each colour channel sits under its mask in the pixel value; find where.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    Image image(g.width, g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const unsigned long pixel = XGetPixel(picture, x, y);
            image.set(x, y,
                      {channel(pixel, picture->red_mask), channel(pixel, picture->green_mask),
                       channel(pixel, picture->blue_mask)});
        }
    XDestroyImage(picture);
    return image;
}

// ---- Frames ---------------------------------------------------------------------------

void XSession::watchFrames(Window w) {
    if (counters_.count(w))
        return;
    // Raw rectangles: one notification per drawing operation, with no need to
    // acknowledge (subtract) the damage before the next one is reported.
    counters_[w].damage = XDamageCreate(display_, w, XDamageReportRawRectangles);
    XSync(display_, False);
}

int XSession::frames(Window w) {
    handleEvents(0);
    const auto it = counters_.find(w);
    return it == counters_.end() ? 0 : it->second.frames;
}

bool XSession::waitFrames(Window w, int count, double timeoutSeconds) {
    watchFrames(w);
    const auto deadline = after(timeoutSeconds);
    while (frames(w) < count) {
        const double left = secondsUntil(deadline);
        if (left <= 0)
            return false;
        handleEvents(left);
    }
    return true;
}

int XSession::framesDuring(Window w, double seconds) {
    watchFrames(w);
    const int before = frames(w);
    const auto end = after(seconds);
    for (double left = seconds; left > 0; left = secondsUntil(end))
        handleEvents(left);
    return frames(w) - before;
}

int XSession::settle(Window w, double quietSeconds, double timeoutSeconds) {
    const int before = frames(w);
    const auto deadline = after(timeoutSeconds);
    while (framesDuring(w, quietSeconds) > 0 && secondsUntil(deadline) > 0) {
    }
    return frames(w) - before;
}

void XSession::handleEvents(double timeoutSeconds) {
    XFlush(display_);
    if (!XPending(display_) && timeoutSeconds > 0) {
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::ceil(timeoutSeconds * 1000)));
    }
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        handleEvent(event);
    }
}

void XSession::handleEvent(XEvent& event) {
    if (event.type == damageEvent_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<XDamageNotifyEvent&>(event);
        const auto it = counters_.find(damage.drawable);
        // A drawing operation that damages several rectangles reports them one by one,
        // with `more` set on all but the last.
        if (it != counters_.end() && !damage.more)
            ++it->second.frames;
    } else if (event.type == CreateNotify && watchingNew_ &&
               event.xcreatewindow.parent == DefaultRootWindow(display_)) {
        // The server hands the id of a destroyed window out again, and its Damage
        // object went with it: a new window of that id is counted afresh, from zero.
        const auto it = counters_.find(event.xcreatewindow.window);
        if (it != counters_.end() && it->second.destroyed)
            counters_.erase(it);
        watchFrames(event.xcreatewindow.window);
    } else if (event.type == DestroyNotify) {
        // Its frames stay readable until a new window takes the id.
        const auto it = counters_.find(event.xdestroywindow.window);
        if (it != counters_.end())
            it->second.destroyed = true;
    }
}
