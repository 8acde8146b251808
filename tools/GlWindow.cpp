// GlWindow.cpp
#include "GlWindow.h"

#include <GL/glew.h>  // before GLUT's header, which includes gl.h

#include "Platform.h"

#include <string>

void openGlWindow(const char* title, int width, int height) {
    static std::string programName = title;  // glutInit may keep argv
    int argc = 1;
    char* argv[] = {&programName[0], nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    Platform::requestCoreProfile(3, 2);
    glutCreateWindow(title);
    glewExperimental = GL_TRUE;
    glewInit();
}
