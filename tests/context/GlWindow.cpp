// GlWindow.cpp
#include "GlWindow.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <string>

// Opens a freeglut window with a 3.2 core-profile context, then loads the GL entry points through
// GLEW, which needs that context current.
void openGlWindow(const char* title, int width, int height) {
    static std::string programName = title;  // glutInit may keep argv
    int argc = 1;
    char* argv[] = {&programName[0], nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitContextVersion(3, 2);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutCreateWindow(title);
    // Without this set before glewInit, GLEW may leave entry points null in a core profile.
    glewExperimental = GL_TRUE;
    glewInit();
}
