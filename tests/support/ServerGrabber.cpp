// server_grabber: a stand-in for a program that misbehaves towards the X server. It shows
// a window titled "Tarnik", draws it once, prints the line the driver waits for (the last
// line of the controls text), then grabs the X server (XGrabServer) and keeps it for ever:
// from then on the server answers no other client.
#include "Controls.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <iterator>
#include <unistd.h>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 64, 64, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Tarnik");
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose)
            break;
    }
    XFillRectangle(display, window, DefaultGC(display, screen), 0, 0, 32, 32);
    XSync(display, False);
    std::printf("%s\n", ControlsLines[std::size(ControlsLines) - 1]);  // tarnik's last line
    std::fflush(stdout);
    XGrabServer(display);
    XSync(display, False);
    for (;;)
        pause();
}
