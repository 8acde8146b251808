// x11.cpp: the parts of the desktop platform (see Platform.h) that need X11 and POSIX:
// the standard streams (descriptors and /dev/null) and the report of a refused
// core-profile context, which comes as an X error. X11 and POSIX only: Windows has its
// own (windows.cpp beside this file); what both share is in desktop.cpp.
//
// The check of a refused core-profile context. Old laptops and many virtual
// machines have no OpenGL 3.2 core profile. Asked for one, GLX refuses with an X
// error (GLXBadFBConfig for a version the display cannot give, GLXBadProfileARB
// for a profile it does not know) and freeglut gets a null context. Xlib's
// default handler would end the process at the error with a protocol dump. Our
// handler lets it pass instead, so freeglut sees the null context and reports
// "Unable to create OpenGL 3.2 context" through its error function, which the
// handler has just pointed at ours. There we are outside any X or GLX call
// again, free to ask the display what it offers, and end the process.
#include "Platform.h"

#include <GL/freeglut.h>
#include <GL/glx.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

XErrorHandler previousHandler = nullptr;
std::string refusingDisplay;  // the name of the display that refused, e.g. ":0"

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The OpenGL version that a plain (compatibility) context of the display
// reports, e.g. "3.1 Mesa 22.3.6"; empty when it cannot be found out. It
// uses a connection of its own, and any X error on it only means that the
// answer stays empty.
std::string offeredVersion(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        return "";
    }
    XErrorHandler ours = XSetErrorHandler(ignoreXError);
    std::string version;
    const int wanted[] = {GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
    XVisualInfo* visual = count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
    if (visual != nullptr) {
        GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
        const ::Window root = RootWindow(display, visual->screen);
        XSetWindowAttributes attributes = {};
        attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
        // Never shown: a context needs a drawable to be made current.
        const ::Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth,
                                              InputOutput, visual->visual, CWColormap, &attributes);
        if (context != nullptr && glXMakeCurrent(display, window, context)) {
            const GLubyte* text = glGetString(GL_VERSION);
            if (text != nullptr) {
                version = reinterpret_cast<const char*>(text);
            }
            glXMakeCurrent(display, None, nullptr);
        }
        if (context != nullptr) {
            glXDestroyContext(display, context);
        }
        XDestroyWindow(display, window);
        XFreeColormap(display, attributes.colormap);
        XFree(visual);
    }
    if (configs != nullptr) {
        XFree(configs);
    }
    XSync(display, False);
    XSetErrorHandler(ours);
    XCloseDisplay(display);
    return version;
}

// "3.1 Mesa 22.3.6" -> "OpenGL 3.1 (Mesa 22.3.6)": the version number, then
// the vendor's own part, if any.
std::string describe(const std::string& version) {
    const std::string::size_type space = version.find(' ');
    if (space == std::string::npos) {
        return "OpenGL " + version;
    }
    return "OpenGL " + version.substr(0, space) + " (" + version.substr(space + 1) + ")";
}

// freeglut's error function, installed once the context was refused; the
// error freeglut reports is the consequence of that refusal.
void onGlutError(const char* /*format*/, va_list /*arguments*/) {
    const std::string version = offeredVersion(refusingDisplay.c_str());
    std::cerr << "Tarnik needs an OpenGL 3.2 core-profile context; this display "
              << (version.empty() ? "cannot give one." : "offers " + describe(version) + ".")
              << std::endl;
    exit(EXIT_FAILURE);
}

// Only looks at the error, as an Xlib error handler must: the error's name
// comes from Xlib's own tables, without a request to the server.
int onXError(Display* display, XErrorEvent* error) {
    char name[80] = "";
    XGetErrorText(display, error->error_code, name, sizeof name);
    if (std::strcmp(name, "GLXBadFBConfig") == 0 || std::strcmp(name, "GLXBadProfileARB") == 0) {
        refusingDisplay = DisplayString(display);
        glutInitErrorFunc(onGlutError);
        return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void openClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;  // open
        }
        // open() takes the lowest free descriptor: fd itself, since the lower
        // ones are open by now. Without /dev/null it stays closed.
        open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

// It only installs handlers, so it costs nothing while the display gives the
// context. Every X error but the refusal is left to the handler that was there.
void reportRefusedCoreContext() { previousHandler = XSetErrorHandler(onXError); }

}  // namespace Platform
