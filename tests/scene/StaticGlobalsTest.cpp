// StaticGlobalsTest.cpp: the scene globals are built before main and
// destroyed after it without a single GL call.
//
// They are defined here as app/main.cpp defines them: static storage, in the
// same order. This program never creates a GL context, so GLEW's function
// pointers stay null (glewInit would fill them, and only after a context
// exists): a constructor or destructor calling glGenVertexArrays,
// glGenBuffers, glDeleteBuffers and the like would crash the process, before
// main or at exit, and fail every test of this program. (GL 1.1 functions
// such as glDrawArrays are exported by libGL itself and do nothing without a
// context; none of them creates or deletes anything.)
#include "Car.h"
#include "Globals.h"

#include <gtest/gtest.h>

GLuint model_view;
GLuint model_color;
MatrixStack mvMatrixStack;
Shapes shapes;
Car car;

namespace {

TEST(StaticGlobals, GlewHasNoEntryPointsInThisProgram) {
    EXPECT_EQ(__glewGenVertexArrays, nullptr);
    EXPECT_EQ(__glewBindVertexArray, nullptr);
    EXPECT_EQ(__glewGenBuffers, nullptr);
    EXPECT_EQ(__glewBufferData, nullptr);
    EXPECT_EQ(__glewDeleteBuffers, nullptr);
    EXPECT_EQ(__glewDeleteVertexArrays, nullptr);
    EXPECT_EQ(__glewUniform4fv, nullptr);
}

TEST(StaticGlobals, ShapesHoldAllVertexDataBeforeMain) {
    const struct {
        const char* name;
        int numVertices;
        int expected;
        GLint vao;
    } members[] = {
        {"myWireCube", shapes.myWireCube.numVertices, 48, shapes.myWireCube.vao},
        {"myCylinder", shapes.myCylinder.numVertices, 74, shapes.myCylinder.vao},
        {"myWireCylinder", shapes.myWireCylinder.numVertices, 216, shapes.myWireCylinder.vao},
        {"myDisk", shapes.myDisk.numVertices, 20, shapes.myDisk.vao},
        {"myWireDisk", shapes.myWireDisk.numVertices, 72, shapes.myWireDisk.vao},
        {"mySteiner", shapes.mySteiner.numVertices, 9600, shapes.mySteiner.vao},
        {"myWireSteiner", shapes.myWireSteiner.numVertices, 3200, shapes.myWireSteiner.vao},
        {"myCube", shapes.myCube.numVertices, 36, shapes.myCube.vao},
    };
    for (const auto& member : members) {
        EXPECT_EQ(member.numVertices, member.expected) << member.name;
        EXPECT_EQ(member.vao, 0) << member.name << " has no vertex array object yet";
    }
    // The wire cube's colour is `black` (Outline.h), which must hold its value
    // already during static initialisation, while `shapes` is built.
    for (int i = 0; i < 48; ++i) {
        const vec4& c = shapes.myWireCube.colors[i];
        EXPECT_TRUE(c.x == 0 && c.y == 0 && c.z == 0 && c.w == 1) << "vertex " << i;
    }
    EXPECT_EQ(shapes.myCube.points[5].x, 0.5f);  // a computed vertex, not zero
}

TEST(StaticGlobals, CarAndStackStartAsDefined) {
    EXPECT_EQ(car.wheelAngle, 0.0f);
    EXPECT_EQ(car.wheelRadius, 1.0f);
    EXPECT_EQ(car.xLoc, 0.0f);
    EXPECT_EQ(car.cHeight, 2.0f);
    EXPECT_EQ(car.cLength, 10.0f);
    EXPECT_EQ(car.cWidth, 4.0f);
    const mat4 bottom = mvMatrixStack.popMatrix();
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(bottom[i][j], i == j ? 1.0f : 0.0f);
        }
    }
}

}  // namespace
