// windows.cpp: the parts of the desktop platform (see Platform.h) that Windows does its
// own way: the standard streams and the report of a refused core-profile context. Windows
// only: Linux has its own (x11.cpp beside this file); what both share is in desktop.cpp.
#include "Platform.h"

namespace Platform {

// Nothing to open. Windows' C runtime keeps descriptors 0, 1 and 2 for the standard
// streams even when the program was started without one of them (it marks the
// descriptor as having no handle, and what is written to that stream goes nowhere), so
// no file the program opens can take a standard stream's place.
void openClosedStandardStreams() {}

// Nothing to install. freeglut itself reports a context that WGL refuses, in one line on
// standard error ("Unable to create OpenGL 3.2 context"), and ends the program with status
// 1; no window system error comes first.
void reportRefusedCoreContext() {}

}  // namespace Platform
