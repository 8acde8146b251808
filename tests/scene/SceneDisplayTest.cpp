// SceneDisplayTest.cpp: the GL calls of the shape library and the car, on
// the real driver under a private virtual X server, recorded by GlRecorder
// exactly as the library passes them (uniform values included).
#include "Car.h"
#include "Globals.h"

#include "GlContext.h"
#include "GlRecorder.h"
#include "MatrixTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

// The scene globals, as app/main.cpp defines them.
GLuint model_view;
GLuint model_color;
MatrixStack mvMatrixStack;
Shapes shapes;

namespace {

const vec4 opaqueBlack(0.0, 0.0, 0.0, 1.0);

bool same(const vec4& a, const vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

vec4 uniformValue(GLint location) {
    vec4 value(-1.0);
    glGetUniformfv(GlContext::get().program(), location, value);
    return value;
}

// Every test of this program starts from the same state: a context, the
// uniform locations looked up as init does, and the library's vertex array
// objects created once, with the calls of that createVAO recorded.
class LibraryOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static bool done = false;
        if (done) {
            return;
        }
        GlContext& gl = GlContext::get();
        model_color = glGetUniformLocation(gl.program(), "model_color");
        model_view = glGetUniformLocation(gl.program(), "model_view");
        GlRecorder recorder;
        shapes.createVAO(gl.program());
        createCalls() = recorder.calls();
        done = true;
    }

    static std::vector<RecordedCall>& createCalls() {
        static std::vector<RecordedCall> calls;
        return calls;
    }
};

// --- Shapes ---------------------------------------------------------------

class ShapesOnDisplay : public LibraryOnDisplay {};

TEST_F(ShapesOnDisplay, CreateVAOGeneratesEightNamesAndHandsThemOutInOrder) {
    std::vector<GLuint> generated, set;  // set: the names bound, in order, to be set up
    int generateCalls = 0;
    for (const RecordedCall& call : createCalls()) {
        if (call.kind == RecordedCall::GenVertexArrays) {
            generateCalls++;
            generated = call.names();
        } else if (call.kind == RecordedCall::BindVertexArray && call.names()[0] != 0) {
            set.push_back(call.names()[0]);
        }
    }
    EXPECT_EQ(generateCalls, 1);
    ASSERT_EQ(generated.size(), 8u);
    EXPECT_EQ(createCalls().front().kind, RecordedCall::GenVertexArrays);
    const GLint handedOut[8] = {shapes.myCylinder.vao, shapes.myWireCylinder.vao,
                                shapes.myCube.vao,     shapes.myWireCube.vao,
                                shapes.myDisk.vao,     shapes.myWireDisk.vao,
                                shapes.mySteiner.vao,  shapes.myWireSteiner.vao};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(handedOut[i], GLint(generated[i])) << "name " << i;
    }
    EXPECT_EQ(set, generated);
}

// Each drawX sends exactly: its colour, the solid's draw, opaque black, the
// wire twin's draw; the colour uniform holds black afterwards.
TEST_F(ShapesOnDisplay, DrawsTheSolidInItsColorThenTheWireInBlack) {
    const struct {
        const char* name;
        void (Shapes::*draw)(vec4);
        vec4 color;
        GLint solid;
        GLenum mode;
        GLsizei count;
        GLint wire;
        GLsizei wireCount;
    } cases[] = {
        {"drawCube", &Shapes::drawCube, vec4(1, 1, 1, 1), shapes.myCube.vao, GL_TRIANGLES, 36,
         shapes.myWireCube.vao, 48},
        {"drawCylinder", &Shapes::drawCylinder, vec4(0.5, 0.5, 0.5, 1), shapes.myCylinder.vao,
         GL_TRIANGLE_STRIP, 74, shapes.myWireCylinder.vao, 216},
        {"drawDisk", &Shapes::drawDisk, vec4(0.25, 0.5, 0.75, 1), shapes.myDisk.vao,
         GL_TRIANGLE_FAN, 20, shapes.myWireDisk.vao, 72},
        {"drawSteiner", &Shapes::drawSteiner, vec4(1, 0, 0, 0.5), shapes.mySteiner.vao,
         GL_TRIANGLES, 9600, shapes.myWireSteiner.vao, 3200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlRecorder recorder;
        (shapes.*c.draw)(c.color);
        const std::vector<std::string> expected = {
            uniform4fvText(model_color, c.color),     bindVertexArrayText(c.solid),
            drawArraysText(c.mode, 0, c.count),       bindVertexArrayText(0),
            uniform4fvText(model_color, opaqueBlack), bindVertexArrayText(c.wire),
            drawArraysText(GL_LINES, 0, c.wireCount), bindVertexArrayText(0)};
        EXPECT_EQ(recorder.texts(), expected);
        EXPECT_TRUE(same(uniformValue(model_color), opaqueBlack));
    }
    EXPECT_EQ(GlContext::drainErrors(), GLenum(GL_NO_ERROR));
}

// The axes draw the solid cylinder alone, in a colour they set themselves.
TEST_F(ShapesOnDisplay, OnePrimitiveAloneDrawsOnlyItselfAndSetsNoUniform) {
    glUniform4f(model_color, 1, 0, 0, 1);
    GlRecorder recorder;
    shapes.myCylinder.draw();
    const std::vector<std::string> expected = {bindVertexArrayText(shapes.myCylinder.vao),
                                               drawArraysText(GL_TRIANGLE_STRIP, 0, 74),
                                               bindVertexArrayText(0)};
    EXPECT_EQ(recorder.texts(), expected);
    EXPECT_TRUE(same(uniformValue(model_color), vec4(1, 0, 0, 1)));
}

// --- Car ------------------------------------------------------------------

// One glDrawArrays with the state it drew with.
struct Draw {
    GLuint vao = 0;
    vec4 color;
    mat4 modelView;
};

// The draws of one drawCar(mv), each with the last colour and model-view
// matrix uploaded before it. Every matrix upload must be one row-major
// matrix (transpose GL_TRUE) to "model_view".
std::vector<Draw> drawCar(Car& car, mat4& mv, int* uploads = nullptr) {
    GlRecorder recorder;
    car.drawCar(mv);
    std::vector<Draw> draws;
    Draw state;
    int matrices = 0;
    for (const RecordedCall& call : recorder.calls()) {
        switch (call.kind) {
            case RecordedCall::BindVertexArray:
                state.vao = call.names()[0];
                break;
            case RecordedCall::Uniform4fv: {
                EXPECT_EQ(call.argument("location").number, GLint(model_color));
                const std::vector<GLfloat>& value = call.argument("value").floats;
                state.color = vec4(value[0], value[1], value[2], value[3]);
                break;
            }
            case RecordedCall::UniformMatrix4fv:
                EXPECT_EQ(call.argument("location").number, GLint(model_view));
                EXPECT_EQ(call.argument("count").number, 1);
                EXPECT_EQ(call.argument("transpose").number, GL_TRUE);
                for (size_t i = 0; i < 16; ++i) {  // row-major, as uploaded
                    state.modelView[i / 4][i % 4] = call.argument("value").floats[i];
                }
                matrices++;
                break;
            case RecordedCall::DrawArrays:
                draws.push_back(state);
                break;
            case RecordedCall::GenVertexArrays:
                ADD_FAILURE() << "drawCar made a vertex array";
                break;
            default:
                break;
        }
    }
    if (uploads != nullptr) {
        *uploads = matrices;
    }
    return draws;
}

std::vector<Draw> drawCar(Car& car) {
    mat4 identity(1.0);
    return drawCar(car, identity);
}

class CarOnDisplay : public LibraryOnDisplay {
protected:
    void SetUp() override { mvMatrixStack.loadIdentity(); }
};

// Body, upper box, then each wheel's cylinder and two disks, as 14 library
// draws (solid, then wire twin in black under the same matrix), each placed
// where its primitive's origin belongs: the translation column of its matrix.
TEST_F(CarOnDisplay, DrawsFourteenLibraryShapesInOrderAndInPlace) {
    Car car;
    mat4 mv(1.0);
    int uploads = 0;
    const std::vector<Draw> draws = drawCar(car, mv, &uploads);
    EXPECT_EQ(uploads, 14);
    ASSERT_EQ(draws.size(), 28u);

    struct Part {
        const char* name;
        GLint solid, wire;
        vec4 color, origin;
    };
    const vec4 blue(0, 0, 1, 1), lightBlue(0.5, 0.5, 1, 1), grey(0.5, 0.5, 0.5, 1);
    std::vector<Part> parts = {
        {"body", shapes.myCube.vao, shapes.myWireCube.vao, blue, vec4(0, 2, 0, 1)},
        {"upper box", shapes.myCube.vao, shapes.myWireCube.vao, lightBlue, vec4(0, 4, 0, 1)},
    };
    const float wheels[4][2] = {{3.5, 2.4}, {-3.5, 2.4}, {-3.5, -2.4}, {3.5, -2.4}};
    for (const auto& w : wheels) {
        // The tyre is 0.5 wide along z; the caps sit on its two faces.
        parts.push_back({"tyre", shapes.myCylinder.vao, shapes.myWireCylinder.vao, grey,
                         vec4(w[0], 1, w[1], 1)});
        parts.push_back({"outer cap", shapes.myDisk.vao, shapes.myWireDisk.vao, grey,
                         vec4(w[0], 1, w[1] + 0.25f, 1)});
        parts.push_back({"inner cap", shapes.myDisk.vao, shapes.myWireDisk.vao, grey,
                         vec4(w[0], 1, w[1] - 0.25f, 1)});
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "draw " << k << ": " << parts[k].name);
        const Draw& solid = draws[2 * k];
        const Draw& wire = draws[2 * k + 1];
        EXPECT_EQ(GLint(solid.vao), parts[k].solid);
        EXPECT_EQ(GLint(wire.vao), parts[k].wire);
        EXPECT_TRUE(same(solid.color, parts[k].color));
        EXPECT_TRUE(same(wire.color, opaqueBlack));
        EXPECT_PRED_FORMAT2(sameBits, wire.modelView, solid.modelView);
        const mat4& m = solid.modelView;
        const vec4 origin(m[0][3], m[1][3], m[2][3], m[3][3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(origin[i], parts[k].origin[i], 1e-6) << "translation row " << i;
        }
    }

    // Translate(0, 2, 0) * Scale(10, 2, 4) and Translate(0, 4, 0) * Scale(5, 2, 4),
    // exact; the first tyre Translate(3.5, 1, 2.4) * RotateX(90) * Scale(2, 0.5, 2),
    // within float rounding of cos 90 (about 4e-8).
    const float body[4][4] = {{10, 0, 0, 0}, {0, 2, 0, 2}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    const float upper[4][4] = {{5, 0, 0, 0}, {0, 2, 0, 4}, {0, 0, 4, 0}, {0, 0, 0, 1}};
    const float tyre[4][4] = {{2, 0, 0, 3.5}, {0, 0, -2, 1}, {0, 0.5, 0, 2.4}, {0, 0, 0, 1}};
    EXPECT_PRED_FORMAT2(sameMatrix, draws[0].modelView, rows(body));
    EXPECT_PRED_FORMAT2(sameMatrix, draws[2].modelView, rows(upper));
    EXPECT_PRED_FORMAT3(nearMatrix, draws[4].modelView, rows(tyre), 1e-6);
}

// drawCar gives back mv bit for bit and the stack at its depth (a marker
// below comes back first), and draws everything relative to mv.
TEST_F(CarOnDisplay, DrawsRelativeToMvAndGivesMvAndTheStackBack) {
    Car car;
    const std::vector<Draw> alone = drawCar(car);
    const mat4 marker = Scale(3, 5, 7);
    mvMatrixStack.pushMatrix(marker);
    mat4 mv = RotateY(30) * Translate(1.5, -2, 3);
    const mat4 entry = mv;

    const std::vector<Draw> draws = drawCar(car, mv);
    EXPECT_PRED_FORMAT2(sameBits, mv, entry);
    EXPECT_PRED_FORMAT2(sameBits, mvMatrixStack.popMatrix(), marker);
    EXPECT_PRED_FORMAT2(sameMatrix, mvMatrixStack.popMatrix(), mat4(1.0));
    ASSERT_EQ(draws.size(), alone.size());
    for (size_t k = 0; k < draws.size(); ++k) {
        EXPECT_PRED_FORMAT3(nearMatrix, draws[k].modelView, entry * alone[k].modelView, 1e-5)
            << "draw " << k;
    }
}

// xLoc moves the whole car: every matrix is premultiplied by Translate(x0, 0, 0).
TEST_F(CarOnDisplay, XLocMovesEveryMatrixAlongX) {
    Car atZero, moved;
    const float x0 = -2.75;
    moved.xLoc = x0;
    const std::vector<Draw> before = drawCar(atZero);
    const std::vector<Draw> after = drawCar(moved);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k) {
        EXPECT_PRED_FORMAT3(nearMatrix, after[k].modelView,
                            Translate(x0, 0, 0) * before[k].modelView, 1e-5)
            << "draw " << k;
    }
}

// wheelAngle turns each wheel about its own axle: the body's matrices stay
// bit for bit, every wheel matrix gains a RotateY(angle) on its right.
TEST_F(CarOnDisplay, WheelAngleTurnsOnlyTheWheels) {
    Car straight, turned;
    turned.wheelAngle = 30;
    const std::vector<Draw> before = drawCar(straight);
    const std::vector<Draw> after = drawCar(turned);
    ASSERT_EQ(after.size(), 28u);
    ASSERT_EQ(before.size(), 28u);
    for (size_t k = 0; k < 4; ++k) {  // body and upper box, solid and wire
        EXPECT_PRED_FORMAT2(sameBits, after[k].modelView, before[k].modelView) << "draw " << k;
    }
    for (size_t k = 4; k < 28; ++k) {
        SCOPED_TRACE(testing::Message() << "draw " << k);
        EXPECT_PRED_FORMAT3(nearMatrix, after[k].modelView, before[k].modelView * RotateY(30),
                            1e-5);
        EXPECT_FALSE(nearMatrix("", "", "", after[k].modelView, before[k].modelView, 0.1));
    }
}

}  // namespace
