// GlRecorderTest.cpp: the recorder itself, with no GL at all (it answers) and on the real
// driver under a private Xvfb, made before glewInit as the kit's probe makes it.
#include "GlRecorder.h"

#include "GlWindow.h"
#include "VirtualDisplay.h"

#include <GL/freeglut.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A start-up as the program's own makes it, with no context: every call is answered.
TEST(GlRecorderWithoutGl, AnswersEachNameAndLocationWithANumberOfItsOwn) {
    GlRecorder recorder;
    recorder.passOn = false;
    const GLuint program = glCreateProgram();
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    const GLchar* source = "void main() {}";
    glShaderSource(shader, 1, &source, nullptr);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    GLuint arrays[2] = {0, 0};
    glGenVertexArrays(2, arrays);
    const GLint color = glGetUniformLocation(program, "model_color");
    const GLint position = glGetAttribLocation(program, "vPosition");
    glEnableVertexAttribArray(GLuint(position));
    const GLfloat white[4] = {1, 1, 1, 1};
    glUniform4fv(color, 1, white);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 74);
    glutSwapBuffers();  // no window: passed on, freeglut would end the process
    glutMainLoop();     // and this would never return

    EXPECT_EQ(compiled, GL_TRUE);
    const std::vector<std::string> expected = {
        "glCreateProgram() -> 1",
        "glCreateShader(GL_VERTEX_SHADER) -> 2",
        "glShaderSource(2, 1, \"void main() {}\")",
        "glGetShaderiv(2, GL_COMPILE_STATUS) -> 1",
        "glGenVertexArrays(2) -> {3, 4}",
        "glGetUniformLocation(1, \"model_color\") -> 5",
        "glGetAttribLocation(1, \"vPosition\") -> 6",
        "glEnableVertexAttribArray(6)",
        "glUniform4fv(5, 1, {1, 1, 1, 1})",
        "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)",
        "glDrawArrays(GL_TRIANGLE_STRIP, 0, 74)",
        "glutSwapBuffers()",
        "glutMainLoop()",
    };
    EXPECT_EQ(recorder.texts(), expected);
}

// onCall sees every call, kept or not; the calls it makes itself are not recorded.
TEST(GlRecorderWithoutGl, ReportsEveryCallToOnCallButNotOnCallsOwn) {
    GlRecorder recorder;
    recorder.passOn = false;
    recorder.keep = false;
    std::vector<std::string> reported;
    recorder.onCall = [&](const RecordedCall& call) {
        reported.push_back(call.text());
        if (call.kind == RecordedCall::SwapBuffers) {
            glClear(GL_COLOR_BUFFER_BIT);
        }
    };
    glViewport(0, 0, 512, 512);
    glutSwapBuffers();
    glutPostRedisplay();
    EXPECT_EQ(reported, (std::vector<std::string>{"glViewport(0, 0, 512, 512)", "glutSwapBuffers()",
                                                  "glutPostRedisplay()"}));
    EXPECT_TRUE(recorder.calls().empty());
}

TEST(GlRecorderWithoutGl, GivesGlewItsPointersBack) {
    ASSERT_EQ(__glewUniform4fv, nullptr);  // no glewInit in this process
    {
        GlRecorder recorder;
        EXPECT_NE(__glewUniform4fv, nullptr);
    }
    EXPECT_EQ(__glewUniform4fv, nullptr);
}

// The kit's probe makes its recorder before main() runs, so before glewInit: the recorder
// must be in GLEW's pointers after glewInit too, and pass every call on to the driver.
// onCall at the swap reads the back buffer: the clear has been drawn, the swap not done.
TEST(GlRecorderOnDisplay, MadeBeforeGlewInitRecordsAndPassesOnEveryCall) {
    VirtualDisplay xvfb;
    GlRecorder recorder;
    GLubyte pixel[4] = {0, 0, 0, 0};
    recorder.onCall = [&](const RecordedCall& call) {
        if (call.kind == RecordedCall::SwapBuffers) {
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        }
    };
    openGlWindow("GlRecorderTest", 64, 64);
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();

    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_NE(array, 0u);
    EXPECT_EQ(bound, GLint(array));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
    const std::vector<std::string> expected = {
        "glewInit()",
        "glGenVertexArrays(1) -> {" + std::to_string(array) + "}",
        bindVertexArrayText(array),
        "glClearColor(1, 0, 1, 1)",
        "glClear(GL_COLOR_BUFFER_BIT)",
        "glutSwapBuffers()",
    };
    EXPECT_EQ(recorder.texts(), expected);
    // Close freeglut's connection while the X server still runs.
    glutExit();
}

}  // namespace
