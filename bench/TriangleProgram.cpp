// tarnik_triangle: the least a program can do that starts up the way tarnik does.
//
// It opens the same window with the same context, initialises GLEW, builds
// the same two shaders with the same loader, and on every frame clears the
// window and draws one small triangle with them, with the same GL state as
// tarnik (depth test, grey clear colour). Drawing something makes the driver
// finish compiling the program for drawing, as it must for tarnik's first
// frame too. Like tarnik, it draws only when GLUT asks it to.
//
// ProgramBench shows tarnik against this program for scale: beyond it, tarnik
// spends what the driver needs for tarnik's scene (13,266 vertices, lines and
// strips besides triangles) and what our code needs. tarnik_minimal
// (MinimalProgram.cpp) separates the two.
#include "Kovra.h"

#include "InitShader.h"

#include <GL/freeglut.h>

namespace {

GLuint vao;

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glutSwapBuffers();
}

void reshape(int width, int height) { glViewport(0, 0, width, height); }

// One white triangle in the middle of the window, a tenth of its width.
void makeTriangle(GLuint program) {
    const vec4 points[3] = {vec4(-0.1, -0.1, 0.0, 1.0), vec4(0.1, -0.1, 0.0, 1.0),
                            vec4(0.0, 0.1, 0.0, 1.0)};
    const vec4 colors[3] = {vec4(1.0), vec4(1.0), vec4(1.0)};

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof points + sizeof colors, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof points, points);
    glBufferSubData(GL_ARRAY_BUFFER, sizeof points, sizeof colors, colors);

    GLuint vPosition = glGetAttribLocation(program, "vPosition");
    glEnableVertexAttribArray(vPosition);
    glVertexAttribPointer(vPosition, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    GLuint vColor = glGetAttribLocation(program, "vColor");
    glEnableVertexAttribArray(vColor);
    glVertexAttribPointer(vColor, 4, GL_FLOAT, GL_FALSE, 0,
                          reinterpret_cast<const GLvoid*>(sizeof points));
    glBindVertexArray(0);

    // Identity transforms: the triangle is drawn where its points say.
    const mat4 identity(1.0);
    glUniformMatrix4fv(glGetUniformLocation(program, "model_view"), 1, GL_TRUE, identity);
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_TRUE, identity);
    glUniform4fv(glGetUniformLocation(program, "model_color"), 1, vec4(1.0));
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    glutInitContextVersion(3, 2);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutCreateWindow("Tarnik triangle");
    glewExperimental = GL_TRUE;
    glewInit();

    GLuint program = InitShader("vertex.glsl", "fragment.glsl");
    glUseProgram(program);
    makeTriangle(program);
    glLineWidth(1.0);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.5, 0.5, 0.5, 1.0);

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutMainLoop();
    return 0;
}
