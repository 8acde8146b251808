// GlWindow.h: opens a window with the application's GL context in this process, for
// programs that run the application module's callbacks themselves (declared in app/App.h).
#pragma once

// Opens a double-buffered RGBA window with a depth buffer and an OpenGL 3.2
// core-profile context, exactly as the application's main() asks for one,
// and loads the GL entry points with GLEW. Needs an X display (for example a
// VirtualDisplay); call it once per process, since freeglut cannot be
// initialised twice.
void openGlWindow(const char* title, int width, int height);
