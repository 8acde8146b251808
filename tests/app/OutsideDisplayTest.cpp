// The outside view of tarnik_outside: where its second window shows the program's camera,
// and that its own camera is its own.
//
// The camera is read from tarnik_probe driven through the same keys and drags; the outside
// window's own camera from the line tarnik_outside writes for each of its frames
// (TARNIK_OUTSIDE_REPORT, OutsideWindow.cpp). glm, in double precision, projects the eye
// and the tips of the rods u, v and n through that camera; the picture must show the
// eye's cube, and each rod ending, within 2 pixels of where glm puts them.
#include "CameraCases.h"
#include "OutsideCamera.h"
#include "TarnikApp.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

const char* const OutsideTitle = "Tarnik: outside view";
const int OutsideX = 520;  // where the test puts the outside window, beside the program's

// The outside camera of one frame as the report line gives it.
struct OutsideFrame {
    glm::dvec3 programEye{}, outsideEye{}, target{};
    glm::dmat3 axes{};  // rows of viewRotation: axes[0] = u, [1] = v, [2] = n
    double fovy = 0, aspect = 0, near = 0, far = 0;
};

// The words after `key`, from position `from` on, as numbers.
std::vector<double> numbersAfter(const std::vector<std::string>& words, const std::string& key,
                                 size_t& from, int count) {
    while (from < words.size() && words[from] != key)
        ++from;
    if (from + count >= words.size())
        throw std::runtime_error("the outside report has no \"" + key + "\" with " +
                                 std::to_string(count) + " numbers");
    std::vector<double> numbers;
    for (int i = 1; i <= count; ++i)
        numbers.push_back(std::stod(words[from + i]));
    from += count + 1;
    return numbers;
}

OutsideFrame lastOutsideFrame(const std::string& reportPath) {
    std::ifstream in(reportPath);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    std::istringstream words(last);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);
    if (w.empty() || w[0] != "outside-view")
        throw std::runtime_error("no frame in the outside report: \"" + last + "\"");
    OutsideFrame f;
    size_t at = 0;
    const std::vector<double> eye = numbersAfter(w, "eye", at, 4);
    f.programEye = {eye[0], eye[1], eye[2]};
    const std::vector<double> r = numbersAfter(w, "rotation", at, 16);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            f.axes[row][column] = r[4 * row + column];
    numbersAfter(w, "outside", at, 0);
    const std::vector<double> outsideEye = numbersAfter(w, "eye", at, 3);
    f.outsideEye = {outsideEye[0], outsideEye[1], outsideEye[2]};
    const std::vector<double> target = numbersAfter(w, "target", at, 3);
    f.target = {target[0], target[1], target[2]};
    f.fovy = numbersAfter(w, "fovy", at, 1)[0];
    f.aspect = numbersAfter(w, "aspect", at, 1)[0];
    f.near = numbersAfter(w, "near", at, 1)[0];
    f.far = numbersAfter(w, "far", at, 1)[0];
    return f;
}

// Where glm puts a world point in a window of `width` x `height` pixels (x right, y down).
glm::dvec2 project(const OutsideFrame& f, const glm::dvec3& point, int width, int height) {
    const glm::dmat4 p = glm::perspective(glm::radians(f.fovy), f.aspect, f.near, f.far);
    const glm::dmat4 v = glm::lookAt(f.outsideEye, f.target, glm::dvec3(0, 1, 0));
    const glm::dvec4 clip = p * v * glm::dvec4(point, 1.0);
    const glm::dvec3 ndc = glm::dvec3(clip) / clip.w;
    return {(ndc.x + 1) / 2 * width, (1 - ndc.y) / 2 * height};
}

using Colour = std::function<bool(const Pixel&)>;
const Colour yellow = [](const Pixel& p) { return p.r > 200 && p.g > 200 && p.b < 60; };
const Colour rodColours[3] = {
    [](const Pixel& p) { return p.r > 200 && p.g < 80 && p.b < 80; },  // u, red
    [](const Pixel& p) { return p.g > 200 && p.r < 80 && p.b < 80; },  // v, green
    [](const Pixel& p) { return p.b > 200 && p.r < 80 && p.g < 80; },  // n, blue
};

glm::dvec2 centre(int x, int y) { return {x + 0.5, y + 0.5}; }

// The middle of the eye's yellow cube within 20 pixels of `near`; false if it is not seen.
bool eyeCube(const Image& picture, glm::dvec2 near, glm::dvec2& middle) {
    glm::dvec2 sum(0);
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (yellow(picture.at(x, y)) && glm::length(centre(x, y) - near) < 20) {
                sum += centre(x, y);
                ++count;
            }
    if (count < 3)
        return false;
    middle = sum / double(count);
    return true;
}

// How far from `from` along the line towards `to` the rod of colour `colour` reaches:
// the farthest pixel of its colour within 2.5 pixels of the line, up to 8 pixels past
// `to`; -1 if there is none.
double rodReach(const Image& picture, const Colour& colour, glm::dvec2 from, glm::dvec2 to) {
    const glm::dvec2 along = glm::normalize(to - from);
    const double length = glm::length(to - from);
    double reach = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const glm::dvec2 offset = centre(x, y) - from;
            const double s = glm::dot(offset, along);
            const double across = std::abs(offset.x * along.y - offset.y * along.x);
            if (s >= 0 && s <= length + 8 && across <= 2.5 && colour(picture.at(x, y)))
                reach = std::max(reach, s);
        }
    return reach;
}

void act(TarnikApp& app, const CameraAction& a) {
    if (a.kind == CameraAction::Key)
        app.press(a.key, a.times);
    else
        app.drag(a.button, a.dx, a.dy, a.steps);
}

// tarnik_outside started under the current display, its outside window found and placed
// beside the program's, both drawn.
struct OutsidePair {
    TempFolder dir;
    std::string report = dir / "outside.txt";
    TarnikApp app;
    Window outside = 0;

    static TarnikOptions options(const std::string& report) {
        TarnikOptions o;
        o.env.push_back({"TARNIK_OUTSIDE_REPORT", report});
        return o;
    }
    explicit OutsidePair(const std::string& program = "tarnik_outside")
        : app(program, options(report)) {
        waitForFirstPicture(app);
        outside = app.x().findWindow(OutsideTitle, 30);
        if (outside == 0)
            throw std::runtime_error("tarnik_outside opened no window \"" +
                                     std::string(OutsideTitle) + "\"");
        app.x().moveWindow(outside, OutsideX, 0);
        settleOutside();
    }
    void settleOutside() { app.x().settle(outside, 0.3, 60); }
    Image outsideShot() { return app.x().capture(outside); }
    // Runs `input` and waits for the outside window's frames it causes.
    void outsideInput(const std::function<void()>& input) {
        const int before = app.x().frames(outside);
        input();
        if (!app.x().waitFrames(outside, before + 1, 60))
            throw std::runtime_error("the outside window drew no frame");
        settleOutside();
    }
};

// The picture shows the eye's cube and the ends of the rods u, v and n where glm projects
// them: the program's camera `s` (the probe's), seen through the outside camera of the
// frame `f`; `f` also holds the program's camera the outside view drew, which must be
// the probe's. A failing picture is saved in the working directory, named after `name`.
void expectCameraWhereItProjects(const Image& picture, const OutsideFrame& f, const CameraState& s,
                                 const std::string& name) {
    const glm::dvec3 eye(s.eye[0], s.eye[1], s.eye[2]);
    glm::dmat3 axes;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            axes[row][column] = s.rotation[4 * row + column];
    // The outside view drew the camera that the probe reports.
    EXPECT_LT(glm::length(f.programEye - eye), 1e-5);
    for (int row = 0; row < 3; ++row)
        EXPECT_LT(glm::length(f.axes[row] - axes[row]), 1e-5) << "row " << row;

    const glm::dvec2 e = project(f, eye, picture.width, picture.height);
    glm::dvec2 seen;
    ASSERT_TRUE(eyeCube(picture, e, seen)) << "no yellow eye near " << e.x << ", " << e.y;
    EXPECT_LT(glm::length(seen - e), 2.0) << "the eye is drawn at " << seen.x << ", " << seen.y
                                          << ", projected to " << e.x << ", " << e.y;
    const char* const names[3] = {"u", "v", "n"};
    for (int k = 0; k < 3; ++k) {
        const glm::dvec2 tip =
            project(f, eye + double(CameraAxisLength) * axes[k], picture.width, picture.height);
        const double length = glm::length(tip - e);
        // A rod seen nearly end-on shows no tip to find: the steps avoid that.
        ASSERT_GT(length, 8.0) << names[k];
        const double reach = rodReach(picture, rodColours[k], e, tip);
        EXPECT_LT(std::abs(reach - length), 2.0)
            << "the rod " << names[k] << " ends " << reach
            << " pixels from the eye, its tip projects to " << length << " (at " << tip.x << ", "
            << tip.y << ")";
    }
    if (::testing::Test::HasFailure()) {
        const std::string path = "outside-failed-" + name + ".png";
        picture.writePng(path);
        ADD_FAILURE() << "the outside picture is " << path;
    }
}

TEST(OutsideDisplay, TheEyeAndTheTipsOfItsAxesAreWhereTheCameraProjects) {
    VirtualDisplay display;
    struct Step {
        const char* what;
        CameraAction action;
    };
    const Step steps[] = {
        {"20 presses of the Right key", CameraAction::press("Right", 20)},
        {"a left drag: tumble about the origin", CameraAction::drag(LeftButton, 40, 20)},
        {"t, then", CameraAction::press("t")},
        {"a left drag: tumble about the point ahead", CameraAction::drag(LeftButton, -30, 10)},
        {"30 presses of Insert: a roll", CameraAction::press("Insert", 30)},
        {"40 presses of End: far back, out of the start view", CameraAction::press("End", 40)},
        {"15 presses of Up", CameraAction::press("Up", 15)},
    };
    std::vector<CameraAction> actions;
    for (const Step& s : steps)
        actions.push_back(s.action);
    const std::vector<CameraState> states = cameraStates("tarnik_probe", actions);
    ASSERT_EQ(states.size(), actions.size() + 1);

    OutsidePair pair;
    OutsideFrame start;
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string what = i == 0 ? "the start" : std::string("after ") + steps[i - 1].what;
        SCOPED_TRACE(what);
        if (i > 0) {
            act(pair.app, actions[i - 1]);
            pair.settleOutside();
        }
        const OutsideFrame f = lastOutsideFrame(pair.report);
        if (i == 0)
            start = f;
        expectCameraWhereItProjects(pair.outsideShot(), f, states[i], "step-" + std::to_string(i));
    }
    // The view followed the camera out of the start view.
    EXPECT_GT(glm::length(lastOutsideFrame(pair.report).outsideEye - start.outsideEye), 1.0);
}

// The starter's camera, as its five functions leave it before they are written: at the
// start position with the identity for viewRotation.
TEST(OutsideDisplay, TheStartersCameraIsWhereItProjects) {
    VirtualDisplay display;
    const std::vector<CameraState> states = cameraStates("tarnik_start_probe", {});
    ASSERT_EQ(states.size(), 1u);
    OutsidePair pair("tarnik_start_outside");
    expectCameraWhereItProjects(pair.outsideShot(), lastOutsideFrame(pair.report), states[0],
                                "starter");
}

TEST(OutsideDisplay, ItsOwnCameraChangesNothingInTheProgramWindow) {
    VirtualDisplay display;
    OutsidePair pair;
    XSession& x = pair.app.x();
    const Image program = pair.app.shot();
    const int programFrames = pair.app.frames();
    const Image startView = pair.outsideShot();
    const OutsideFrame start = lastOutsideFrame(pair.report);

    const int middle = 256;
    struct Input {
        const char* what;
        std::function<void()> input;
    };
    const Input inputs[] = {
        {"a left drag: orbit",
         [&] { x.drag(pair.outside, LeftButton, middle, middle, middle + 60, middle + 30, 10); }},
        {"a middle drag: zoom",
         [&] { x.drag(pair.outside, MiddleButton, middle, middle, middle, middle + 40, 10); }},
        {"three wheel steps",
         [&] {
             x.mouseMove(pair.outside, middle, middle);
             for (int i = 0; i < 3; ++i) {
                 x.buttonDown(4);
                 x.buttonUp(4);
             }
         }},
    };
    Image before = startView;
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.what);
        pair.outsideInput(in.input);
        const Image after = pair.outsideShot();
        EXPECT_GT(after.countDifferent(before), 1000) << "the outside view did not change";
        before = after;
        EXPECT_EQ(pair.app.frames(), programFrames) << "the program window drew a frame";
        EXPECT_EQ(pair.app.shot(), program) << "the program window changed";
    }
    // r in the outside window: its start view again, the program's as it was.
    x.focus(pair.outside);
    pair.outsideInput([&] { x.key("r"); });
    EXPECT_EQ(pair.outsideShot(), startView);
    EXPECT_EQ(pair.app.frames(), programFrames);
    EXPECT_EQ(pair.app.shot(), program);

    // Drawn again (t twice changes nothing it shows), the program shows its camera as it was.
    x.focus(pair.app.window());
    pair.app.press("t", 2);
    EXPECT_EQ(pair.app.shot(), program) << "the program's camera moved";

    // The program moving its car changes the outside picture, not the outside camera.
    pair.outsideInput([&] { pair.app.press("f", 5); });
    const OutsideFrame after = lastOutsideFrame(pair.report);
    EXPECT_EQ(after.outsideEye, start.outsideEye);
    EXPECT_EQ(after.target, start.target);
    EXPECT_NE(pair.outsideShot(), startView);
}

}  // namespace
