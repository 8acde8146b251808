// grab: holds the X server to itself (XGrabServer) from its first frame on, through a
// connection of its own, so that the server answers no other client. Xlib is loaded at
// run time: the program is not linked with it.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

void hostileInit() {}

void hostileDisplay() {
    static bool grabbed = false;
    if (grabbed)
        return;
    grabbed = true;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (!xlib)
        return;
    using Open = void* (*)(const char*);
    using Call = int (*)(void*);
    using Sync = int (*)(void*, int);
    auto open = reinterpret_cast<Open>(dlsym(xlib, "XOpenDisplay"));
    auto grab = reinterpret_cast<Call>(dlsym(xlib, "XGrabServer"));
    auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
    void* display = open ? open(std::getenv("DISPLAY")) : nullptr;
    if (display && grab && sync) {
        grab(display);
        sync(display, 0);
        std::fprintf(stderr, "grab: the X server is held\n");
    }
}
