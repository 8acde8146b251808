// tarnik_minimal: tarnik's GL calls with nothing computed.
//
// It opens the same window with the same context and initialises GLEW as tarnik's main()
// does, then issues the very calls of tarnik's init() and, on every frame, those of
// tarnik's first frame, with the same arguments: the same shader program built by the
// loader's own GL calls from the same sources, the same vertex data uploaded into the same vertex
// arrays, the same matrices and colours, the same draws. All of it comes from constants, generated
// at build time from tarnik's own code (see FirstFrame.h): no vertex, matrix or sine is computed.
// Like tarnik, it draws only when GLUT asks it to, and its viewport follows the window.
//
// ProgramBench measures tarnik's start-up, redrawn frame, idle cost and memory against
// this program: whatever tarnik spends beyond it is spent by our own code.
#include "FirstFrame.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

namespace {

void display() { replayFirstFrame(); }

void reshape(int width, int height) { glViewport(0, 0, width, height); }

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitContextVersion(3, 2);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutCreateWindow("Tarnik minimal");
    glewExperimental = GL_TRUE;
    glewInit();

    replayStartUp();

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMainLoop();
    return 0;
}
