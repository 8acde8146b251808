// CoreContextCheck.h: a clear message for a display that cannot give the
// OpenGL 3.2 core-profile context the programs ask for.
//
// Old laptops and many virtual machines have no OpenGL 3.2 core profile.
// Asked for one, their GLX refuses with an X error, which freeglut leaves to
// Xlib, and Xlib ends the program with "X Error of failed request:
// GLXBadFBConfig" and a protocol dump. This check turns that into one line
// on standard error, such as
//
//     Tarnik needs an OpenGL 3.2 core-profile context; this display offers OpenGL 3.1
//     (Mesa 22.3.6).
//
// and exit status 1. It is specific to GLX (X11): the browser build leaves
// the module out, and app/Platform.h, which includes this header on the
// desktop, stands in for it there.
#ifndef KOVRA_CORECONTEXTCHECK_H
#define KOVRA_CORECONTEXTCHECK_H

namespace Kovra {

// Call first thing in main, before glutInit. It only installs handlers, so
// it costs nothing while the display gives the context: if glutCreateWindow
// is refused the OpenGL 3.2 core-profile context, the handlers find out what
// the display offers, write the line above and end the process with status 1.
// Every other X error is left to the handler that was there before.
void reportRefusedCoreContext();

}  // namespace Kovra

#endif  // KOVRA_CORECONTEXTCHECK_H
