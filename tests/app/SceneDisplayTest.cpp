// The first frame of tarnik: what it draws, in which order, with which matrices and
// colours, and what that looks like in the window.
#include "TracedTarnik.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const vec4 WhiteColor(1, 1, 1, 1), BlackColor(0, 0, 0, 1), GreenColor(0, 1, 0, 1),
    BlueColor(0, 0, 1, 1), RedColor(1, 0, 0, 1), LightBlueColor(0.5, 0.5, 1, 1),
    GreyColor(0.5, 0.5, 0.5, 1), BrownColor(0.6, 0.4, 0.3, 1);

struct Expected {
    std::string what;       // for messages
    std::string primitive;  // as TracedTarnik names it
    vec4 color;
    mat4 modelView;
};

// A solid of the shape library: the solid in its colour, then its black outline.
void addSolid(std::vector<Expected>& list, const std::string& what, const std::string& primitive,
              vec4 color, const mat4& mv) {
    list.push_back({what, primitive, color, mv});
    list.push_back({what + " outline", "wire " + primitive, BlackColor, mv});
}

// The three rods of an axis cross, lifted to start at the origin of mv and 30 long.
void addAxes(std::vector<Expected>& list, const std::string& what, const mat4& mv) {
    const mat4 rod = Scale(0.1, 30, 0.1) * Translate(0, 0.5, 0);
    list.push_back({what + " green rod", "cylinder", GreenColor, mv * rod});
    list.push_back({what + " blue rod", "cylinder", BlueColor, mv * RotateX(-90) * rod});
    list.push_back({what + " red rod", "cylinder", RedColor, mv * RotateZ(-90) * rod});
}

// The first frame, draw by draw: marker cube, marker axes, world axes, the car's fourteen
// library draws (body, upper box, then each wheel's tyre and two caps), the ground slab.
std::vector<Expected> firstFrame() {
    std::vector<Expected> list;
    const mat4 marker = Translate(0, 0, -30);
    addSolid(list, "marker cube", "cube", WhiteColor, marker);
    addAxes(list, "marker", marker);
    const mat4 view = startView();
    addAxes(list, "world", view);
    addSolid(list, "car body", "cube", BlueColor, view * Translate(0, 2, 0) * Scale(10, 2, 4));
    addSolid(list, "upper box", "cube", LightBlueColor, view * Translate(0, 4, 0) * Scale(5, 2, 4));
    for (const auto& [x, z] :
         {std::pair{3.5f, 2.4f}, {-3.5f, 2.4f}, {-3.5f, -2.4f}, {3.5f, -2.4f}}) {
        const std::string wheel = "wheel at (" + std::to_string(x) + ", " + std::to_string(z) + ")";
        const mat4 tyre = view * Translate(x, 0, z) * Translate(0, 1, 0) * RotateX(90) *
                          Scale(2, 0.5, 2) * RotateY(0);
        addSolid(list, wheel + " tyre", "cylinder", GreyColor, tyre);
        addSolid(list, wheel + " outer cap", "disk", GreyColor, tyre * Translate(0, 0.5, 0));
        addSolid(list, wheel + " inner cap", "disk", GreyColor,
                 tyre * Translate(0, 0.5, 0) * Translate(0, -1, 0));
    }
    addSolid(list, "ground slab", "cube", BrownColor,
             view * Translate(0, -0.1, 0) * Scale(20, 0.2, 20));
    return list;
}

double colorDifference(const vec4& a, const vec4& b) {
    return std::max(
        {std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z), std::fabs(a.w - b.w)});
}

vec4 worldPoint(const mat4& view, const mat4& modelView, const vec4& p) {
    return inverseView(view) * (modelView * p);
}

TEST(SceneDisplay, FirstFrameDrawsTheSceneInOrderAndShowsIt) {
    VirtualDisplay display;
    TracedTarnik run;
    const Image picture = run.app().shot();
    ASSERT_EQ(run.finish(), 0) << run.app().stderrText();
    const int start = 0;

    // The frame skeleton: clear, projection, the scene, unbind, swap (glutSwapBuffers
    // flushes, then swaps).
    std::vector<const GlCall*> calls;
    for (const GlCall* c : run.displayCalls(start))
        if (c->name.rfind("glX", 0) != 0 && c->name != "glFlush")
            calls.push_back(c);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front()->name, "glClear");
    EXPECT_EQ(calls.front()->text("mask"), "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT");
    EXPECT_EQ(calls[1]->name, "glUniformMatrix4fv");
    EXPECT_EQ(calls[1]->number("location"), run.location("projection"));
    EXPECT_EQ(calls.back()->line.substr(calls.back()->line.find(' ') + 1),
              "glBindVertexArray(array = 0)");
    const mat4 p = run.projection(start);
    const double focal = 1 / std::tan(22.5 * M_PI / 180);  // fovy 45, aspect 1
    mat4 expectedProjection(0.0);
    expectedProjection[0][0] = GLfloat(focal);
    expectedProjection[1][1] = GLfloat(focal);
    expectedProjection[2][2] = GLfloat(-100.5 / 99.5);
    expectedProjection[2][3] = GLfloat(-100.0 / 99.5);
    expectedProjection[3][2] = -1;
    EXPECT_LT(maxDifference(p, expectedProjection), 1e-5);

    // Every draw with its primitive, colour and matrix; the rotations make the matrices
    // exact to float rounding only, and apitrace prints 7 digits.
    const std::vector<Draw> draws = run.draws(start);
    const std::vector<Expected> expected = firstFrame();
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE("draw " + std::to_string(i) + ", the " + expected[i].what);
        EXPECT_EQ(draws[i].primitive, expected[i].primitive);
        EXPECT_LT(colorDifference(draws[i].color, expected[i].color), 1e-6);
        EXPECT_LT(maxDifference(draws[i].modelView, expected[i].modelView), 1e-4);
    }

    // The world rods run from the origin to (0, 30, 0), (0, 0, -30) and (30, 0, 0); the
    // slab's top face lies at y = 0 and spans -10 to 10, seen through the start camera.
    const mat4 view = startView();
    const vec4 ends[] = {vec4(0, 30, 0, 1), vec4(0, 0, -30, 1), vec4(30, 0, 0, 1)};
    for (int rod = 0; rod < 3; ++rod) {
        const mat4& mv = draws.at(5 + rod).modelView;
        const vec4 from = worldPoint(view, mv, vec4(0, -0.5, 0, 1)),
                   to = worldPoint(view, mv, vec4(0, 0.5, 0, 1));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(from[k], 0, 1e-3) << "rod " << rod;
            EXPECT_NEAR(to[k], ends[rod][k], 1e-3) << "rod " << rod;
        }
    }
    const mat4& slab = draws.back().modelView;
    for (const auto& [x, z] :
         {std::pair{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}}) {
        const vec4 corner = worldPoint(view, slab, vec4(x, 0.5, z, 1));
        EXPECT_NEAR(corner.x, 20 * x, 1e-3);
        EXPECT_NEAR(corner.y, 0, 1e-5);
        EXPECT_NEAR(corner.z, 20 * z, 1e-3);
    }

    // The picture. The marker is a white square centred on the window: 512 is even, so
    // its centre lies between pixels 255 and 256.
    const int across = runAcross(picture, 256, 256, White),
              down = runDown(picture, 256, 256, White);
    EXPECT_GT(across, 10);
    EXPECT_NEAR(across, down, 1);
    int left = 256, top = 256;
    while (left > 0 && picture.at(left - 1, 256) == White)
        --left;
    while (top > 0 && picture.at(256, top - 1) == White)
        --top;
    EXPECT_NEAR(left + (across - 1) / 2.0, 255.5, 0.5)
        << "white from x = " << left << ", " << across << " wide";
    EXPECT_NEAR(top + (down - 1) / 2.0, 255.5, 0.5)
        << "white from y = " << top << ", " << down << " high";

    // The world origin, inside the car, is drawn a little below the marker; the car's blue
    // body front is below that, then the brown slab top in front of the car.
    const ScreenPoint origin = project(p, view, vec4(0, 0, 0, 1), 512, 512);
    EXPECT_NEAR(origin.x, 256, 0.5);
    EXPECT_GT(origin.y, 256 + 40);
    EXPECT_LT(origin.y, 256 + 120);
    const ScreenPoint body = project(p, view, vec4(0, 2, 2, 1), 512, 512);
    EXPECT_EQ(picture.at(int(body.x), int(body.y)), BodyBlue)
        << "at (" << body.x << ", " << body.y << ")";
    const ScreenPoint ground = project(p, view, vec4(0, 0, 7, 1), 512, 512);
    const Pixel brown = picture.at(int(ground.x), int(ground.y));
    EXPECT_EQ(brown.r, 153);
    EXPECT_EQ(brown.g, 102);
    EXPECT_NEAR(brown.b, 76.5, 0.5);
    // The green rod rises above the car; the red one runs right, half above the slab. The
    // blue one hides behind the green one from this camera.
    EXPECT_TRUE(near(picture, project(p, view, vec4(0, 15, 0, 1), 512, 512), RodGreen));
    EXPECT_TRUE(near(picture, project(p, view, vec4(8, 0.03f, 0, 1), 512, 512), RodRed));
}

}  // namespace
