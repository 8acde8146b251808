// StarterDisplayTest.cpp: tarnik_start, the starter, as its user meets it: the real
// program on a private virtual X server, driven with real X key presses and mouse drags,
// its pictures read back from the window and its OpenGL calls recorded with apitrace.
//
// The starter's camera never moves. It draws the world through the marker cube's matrix
// Translate(0, 0, -30), so the world is seen from (0, 0, 30) looking along -z. Everything
// else, the car above all, must behave as in tarnik, so several tests run both programs
// through the same input and compare what they upload.
#include "GlTrace.h"
#include "Image.h"
#include "ProbeRun.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/string_cast.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Matrices as the programs upload them (glUniformMatrix4fv with transpose GL_TRUE): 16
// numbers, the rows one after another; points are column vectors. In glm's double
// precision, which reads its arrays column after column.
// ---------------------------------------------------------------------------
using Matrix = glm::dmat4;

Matrix fromRows(const std::vector<double>& rows) {
    return glm::transpose(glm::make_mat4(rows.data()));
}

Matrix translation(double x, double y, double z) { return glm::translate(Matrix(1), {x, y, z}); }
Matrix scaling(double x, double y, double z) { return glm::scale(Matrix(1), {x, y, z}); }

double maxDifference(const Matrix& a, const Matrix& b) {
    double most = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            most = std::max(most, std::fabs(a[c][r] - b[c][r]));
    return most;
}

std::string show(const Matrix& m) { return "\n  " + glm::to_string(glm::transpose(m)) + " (rows)"; }

// apitrace prints 7 significant digits (up to 5e-7 relative). The own matrices below are
// recovered through a view inverse and a product from numbers of up to about 45, which
// puts them up to about 1e-5 off (6e-6 seen); a car or wheel step gone wrong by even a
// thousandth is far more.
const double ModelTolerance = 5e-5;

const double CarStep = 0.17453292519943295;  // pi / 18, world units per f or b press

// ---------------------------------------------------------------------------
// The matrices of one frame
// ---------------------------------------------------------------------------

// The location the program got for a uniform, from its glGetUniformLocation call.
int uniformLocation(const GlTrace& trace, const std::string& uniform) {
    const long location = trace.uniformLocation(uniform);
    if (location < 0)
        throw std::runtime_error("the program never looked up the uniform " + uniform);
    return int(location);
}

struct Uploads {
    std::vector<Matrix> modelView;  // in upload order
    std::vector<Matrix> projection;
};

Uploads uploads(const GlTrace& trace, const GlFrame& frame) {
    const int modelView = uniformLocation(trace, "model_view");
    const int projection = uniformLocation(trace, "projection");
    Uploads result;
    for (const GlCall* call : frame.find("glUniformMatrix4fv")) {
        const std::vector<double> numbers = call->numbers("value");
        if (numbers.size() != 16)
            throw std::runtime_error("not one 4 x 4 matrix: " + call->line);
        const Matrix m = fromRows(numbers);
        if (call->number("location") == modelView)
            result.modelView.push_back(m);
        else if (call->number("location") == projection)
            result.projection.push_back(m);
    }
    return result;
}

// A frame uploads its model_view matrices in drawing order: first the marker cube and its
// rods, in eye coordinates; then the world's base matrix (the view, in tarnik); the world's
// rods; the car, body first; the ground slab. Each world upload is the base times the
// model's own matrix, so the base's inverse gives the own matrices back: where the car and
// everything else stand in the world, whatever the camera does.
//
// tarnik itself tells where its world starts: tarnik_probe (tarnik with the kit's probe)
// names the view matrix each frame draws the world through, and the world starts at the
// first upload of that matrix (the marker, drawn in eye coordinates, never uploads it).
// The starter draws the same marker first, so its world starts at the same upload.
size_t worldStart(const Uploads& tarnik, const Matrix& view) {
    for (size_t i = 0; i < tarnik.modelView.size(); ++i)
        if (maxDifference(tarnik.modelView[i], view) <= ModelTolerance)
            return i;
    throw std::runtime_error("tarnik never uploaded the view matrix it named:" + show(view));
}

std::vector<Matrix> ownMatrices(const Uploads& u, size_t world) {
    if (u.modelView.size() <= world)
        throw std::runtime_error("a frame with only " + std::to_string(u.modelView.size()) +
                                 " model_view uploads");
    const Matrix unview = glm::inverse(u.modelView[world]);
    std::vector<Matrix> own;
    for (size_t i = world; i < u.modelView.size(); ++i)
        own.push_back(unview * u.modelView[i]);
    return own;
}

// The car's body among the own matrices: the unit cube stretched to 10 x 2 x 4.
Matrix body(const std::vector<Matrix>& own) {
    for (const Matrix& m : own)
        if (std::fabs(m[0][0] - 10) <= ModelTolerance && std::fabs(m[1][1] - 2) <= ModelTolerance &&
            std::fabs(m[2][2] - 4) <= ModelTolerance)
            return m;
    throw std::runtime_error("no model of the car body's size");
}

// Whether both frames show the same models in the same places; reports the first that
// differs.
bool sameModels(const std::vector<Matrix>& starter, const std::vector<Matrix>& tarnik,
                const std::string& when) {
    if (starter.size() != tarnik.size()) {
        ADD_FAILURE() << when << ": " << starter.size() << " models in tarnik_start, "
                      << tarnik.size() << " in tarnik";
        return false;
    }
    for (size_t i = 0; i < starter.size(); ++i)
        if (maxDifference(starter[i], tarnik[i]) > ModelTolerance) {
            ADD_FAILURE() << when << ", model " << i << " differs by "
                          << maxDifference(starter[i], tarnik[i]) << ": tarnik_start"
                          << show(starter[i]) << "\ntarnik" << show(tarnik[i]);
            return false;
        }
    return true;
}

// The calls that draw a frame, from its glClear to its buffer swap, as apitrace printed
// them but without the call numbers.
std::vector<std::string> drawingCalls(const GlFrame& frame) {
    std::vector<std::string> calls;
    for (const GlCall& call : frame.calls) {
        if (call.fake)
            continue;
        if (call.name == "glClear")
            calls.clear();
        std::string text = call.name + "(";
        for (const auto& [name, value] : call.args)
            text += name + " = " + value + ", ";
        calls.push_back(text + ")");
    }
    return calls;
}

// Empty when the two lists are equal, else where they first differ.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return "call " + std::to_string(i) + ":\n  " + a[i] + "\n  " + b[i];
    if (a.size() != b.size())
        return std::to_string(a.size()) + " calls against " + std::to_string(b.size());
    return "";
}

// ---------------------------------------------------------------------------
// Running the programs
// ---------------------------------------------------------------------------

// A file name of this test process in the temporary folder, removed when it goes.
class TempFile {
public:
    explicit TempFile(const std::string& name) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/tarnik-starter-" +
                std::to_string(getpid()) + "-" + name;
        std::remove(path_.c_str());
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TarnikOptions options() {
    TarnikOptions o;
    o.timeout = 30;  // a missing frame fails the test after this many seconds
    return o;
}

// Runs `program` under apitrace, lets `drive` work it, quits with q and returns the calls
// the program made; `reports`, if given, gets what a probe build reported.
GlTrace record(const std::string& program, const std::function<void(TarnikApp&)>& drive,
               std::string* reports = nullptr) {
    TempFile trace(program + ".trace");
    TempFile report(program + ".probe");
    std::ofstream(report.path()).close();  // the probe appends to it
    {
        TarnikOptions o = options();
        o.wrapper = {"apitrace", "trace", "--output", trace.path()};
        o.env.emplace_back(ProbeReportVariable, report.path());
        TarnikApp app(program, o);
        drive(app);
        const int status = app.quit("q");
        if (status != 0)
            throw std::runtime_error(program + " exited with status " + std::to_string(status) +
                                     ":\n" + app.stderrText());
    }
    if (reports) {
        std::ifstream in(report.path(), std::ios::binary);
        reports->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return GlTrace(trace.path());
}

// tarnik under apitrace, as tarnik_probe, with the view matrix it named for each frame of
// the trace (the probe reports once per swap, and each swap ends a frame of the trace).
struct NamedViews {
    GlTrace trace;
    std::vector<Matrix> views;  // views[i] for trace.frames()[i]
};
NamedViews recordTarnik(const std::function<void(TarnikApp&)>& drive) {
    std::string reports, bad;
    GlTrace trace = record("tarnik_probe", drive, &reports);
    std::vector<CameraState> states;
    if (!probeFrames(reports, states, bad))
        throw std::runtime_error(bad);
    if (states.size() != trace.frames().size())
        throw std::runtime_error(std::to_string(states.size()) + " probe reports for " +
                                 std::to_string(trace.frames().size()) + " traced frames");
    std::vector<Matrix> views;
    for (const CameraState& s : states)
        views.push_back(fromRows(std::vector<double>(s.view.begin(), s.view.end())));
    return {std::move(trace), views};
}

const Pixel Background{128, 128, 128};  // the clear colour 0.5 grey, as 8-bit values
const Pixel White{255, 255, 255};
const Pixel Brown{153, 102, 76};       // the slab, (0.6, 0.4, 0.3)
const Pixel Blue{0, 0, 255};           // the car body
const Pixel LightBlue{128, 128, 255};  // the upper box, (0.5, 0.5, 1)
const Pixel Green{0, 255, 0};
const Pixel Red{255, 0, 0};

}  // namespace

// The first frame draws the world through the marker's matrix: every model the same as in
// tarnik, only seen from (0, 0, 30) along -z instead of through tarnik's camera.
TEST(StarterDisplay, FirstFrameDrawsTheWorldThroughTheMarkerMatrix) {
    VirtualDisplay display;
    const GlTrace starterTrace = record("tarnik_start", [](TarnikApp&) {});
    const NamedViews named = recordTarnik([](TarnikApp&) {});
    const GlTrace& tarnikTrace = named.trace;
    ASSERT_FALSE(starterTrace.frames().empty());
    ASSERT_FALSE(tarnikTrace.frames().empty());
    const Uploads starter = uploads(starterTrace, starterTrace.frames().front());
    const Uploads tarnik = uploads(tarnikTrace, tarnikTrace.frames().front());
    ASSERT_EQ(starter.modelView.size(), tarnik.modelView.size());
    const size_t world = worldStart(tarnik, named.views.front());
    ASSERT_GT(world, 0u);

    // The same projection, and the same marker cube and rods in eye coordinates: exactly,
    // since both programs compute them alike.
    EXPECT_EQ(starter.projection, tarnik.projection);
    for (size_t i = 0; i < world; ++i)
        EXPECT_EQ(starter.modelView[i], tarnik.modelView[i]) << "marker upload " << i;

    // The world's base is the marker's matrix (printed exactly), and every world upload is
    // that matrix times the model's own matrix, the one tarnik shows through its camera.
    const Matrix fromZ30 = translation(0, 0, -30);
    EXPECT_EQ(starter.modelView[world], fromZ30) << show(starter.modelView[world]);
    const std::vector<Matrix> tarnikModels = ownMatrices(tarnik, world);
    for (size_t i = 0; i < tarnikModels.size(); ++i) {
        const Matrix expected = fromZ30 * tarnikModels[i];
        const Matrix& got = starter.modelView[world + i];
        EXPECT_LE(maxDifference(got, expected), ModelTolerance)
            << "world upload " << i << ":" << show(got) << "\nexpected" << show(expected);
    }

    // And the car stands at the origin: its body is the unit cube raised by 2 and
    // stretched to 10 x 2 x 4.
    EXPECT_LE(
        maxDifference(body(ownMatrices(starter, world)), translation(0, 2, 0) * scaling(10, 2, 4)),
        ModelTolerance);
}

// What the user sees first. Positions follow from the eye at (0, 0, 30), a 45 degree field
// of view and 512 x 512 pixels (256 pixels for tan 22.5 degrees): the marker cube covers
// rows and columns 246..266, the slab's top face lies in the eye's plane (row 256) and its
// front edge at z = 10 reaches 6 rows lower; the car's front side, at z = 2, covers
// columns 146..366, the body rows 190..234 and the upper box rows 146..189.
// Colours are compared exactly: the shaders draw flat colours.
TEST(StarterDisplay, FirstFrameShowsTheCarFromItsSideAndTheSlabEdgeOn) {
    VirtualDisplay display;
    TarnikApp app("tarnik_start", options());
    const Image picture = app.shot();
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 512);

    struct Probe {
        const char* what;
        int x, y;
        Pixel colour;
    };
    const Probe probes[] = {
        {"marker cube above the slab", 250, 250, White},
        {"marker cube below the slab", 250, 264, White},
        {"slab, left", 16, 259, Brown},
        {"slab, in front of the marker cube", 256, 259, Brown},
        {"slab, right", 496, 259, Brown},
        {"green y axis above the car", 256, 60, Green},
        {"red x axis to the right, at eye level", 496, 255, Red},
        {"no red axis to the left", 16, 255, Background},
        {"body, middle", 256, 200, Blue},
        {"body, left end", 160, 200, Blue},
        {"body, right end", 352, 200, Blue},
        {"upper box", 256, 168, LightBlue},
        {"left of the upper box, above the body", 180, 168, Background},
        {"right of the upper box, above the body", 332, 168, Background},
        {"above the car", 200, 120, Background},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(picture.at(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";

    // Seen edge-on, the slab is a thin strip: away from the car and the marker, every
    // column is background except rows 255..262 (the red rod, the slab's top edge
    // outline, its front face and its bottom outline).
    for (int x : {8, 64, 120, 392, 448, 504}) {
        int strayRows = 0, firstStray = -1;
        for (int y = 0; y < picture.height; ++y)
            if ((y < 255 || y > 262) && picture.at(x, y) != Background) {
                if (strayRows++ == 0)
                    firstStray = y;
            }
        EXPECT_EQ(strayRows, 0) << "column " << x << ", first at row " << firstStray << ": "
                                << picture.at(x, firstStray);
    }
    EXPECT_EQ(app.quit("q"), 0);
}

// f and b change the same car state as in tarnik: after every press both programs upload
// the same car (and world) matrices. r puts the starter's car back: the very same
// frame and picture as at the start.
TEST(StarterDisplay, FAndBDriveTheCarAsInTarnikAndRPutsItBack) {
    VirtualDisplay display;
    struct Presses {
        const char* key;
        int times;
    };
    const Presses presses[] = {{"f", 12}, {"b", 3}, {"r", 1}, {"b", 2}, {"f", 5}};
    int frames = 0;
    for (const Presses& p : presses)
        frames += p.times;

    std::vector<Image> starterShots;  // at the start, then after each row of presses
    auto drive = [&](std::vector<Image>* shots) {
        return [&presses, shots](TarnikApp& app) {
            if (shots)
                shots->push_back(app.shot());
            for (const Presses& p : presses) {
                app.press(p.key, p.times);
                if (shots)
                    shots->push_back(app.shot());
            }
        };
    };
    const GlTrace starterTrace = record("tarnik_start", drive(&starterShots));
    const NamedViews named = recordTarnik(drive(nullptr));
    const GlTrace& tarnikTrace = named.trace;

    // Each press drew one frame, the last ones of the trace.
    const std::vector<GlFrame>& starterFrames = starterTrace.frames();
    const std::vector<GlFrame>& tarnikFrames = tarnikTrace.frames();
    ASSERT_GT(starterFrames.size(), size_t(frames));
    ASSERT_GT(tarnikFrames.size(), size_t(frames));
    size_t s = starterFrames.size() - frames, t = tarnikFrames.size() - frames;
    double xLoc = 0;  // where the car should be, in double precision
    size_t afterReset = 0;
    bool same = true;  // stops at the first frame that differs: the rest would follow from it
    for (const Presses& p : presses) {
        for (int i = 1; i <= p.times && same; ++i, ++s, ++t) {
            const std::string when = std::string(p.key) + " press " + std::to_string(i);
            xLoc = p.key[0] == 'r' ? 0 : xLoc + (p.key[0] == 'f' ? -CarStep : CarStep);
            const Uploads tarnik = uploads(tarnikTrace, tarnikFrames[t]);
            const size_t world = worldStart(tarnik, named.views[t]);
            const std::vector<Matrix> starterModels =
                ownMatrices(uploads(starterTrace, starterFrames[s]), world);
            same = sameModels(starterModels, ownMatrices(tarnik, world), when);
            EXPECT_NEAR(body(starterModels)[3][0], xLoc, ModelTolerance)
                << when << ": the body's x";
            if (p.key[0] == 'r')
                afterReset = s;
        }
    }

    // The frame after r draws with exactly the calls of the first frame.
    ASSERT_GT(afterReset, 0u);
    EXPECT_EQ(firstDifference(drawingCalls(starterFrames[afterReset]),
                              drawingCalls(starterFrames.front())),
              "");
    // In pictures: driving moved the car, r put it back, driving again moves it again.
    ASSERT_EQ(starterShots.size(), std::size(presses) + 1);
    EXPECT_GT(starterShots[1].countDifferent(starterShots[0]), 0) << "after f";
    EXPECT_EQ(starterShots[3].countDifferent(starterShots[0]), 0) << "after r";
    EXPECT_GT(starterShots[4].countDifferent(starterShots[0]), 0) << "after b";
}

// Every camera key and every drag redraws, one frame per key press and one per drag step,
// and the picture stays what it was: the same pixels, drawn with the same calls. The same
// input does move tarnik's camera, which shows that it reached the program.
TEST(StarterDisplay, CameraKeysAndDragsRedrawAnUnchangedPicture) {
    VirtualDisplay display;
    struct Input {
        const char* what;
        const char* key;  // or nullptr for a drag
        int button, dx, dy;
        bool movesTarnik;
    };
    const int DragSteps = 10;
    const Input inputs[] = {
        {"Up arrow", "Up", 0, 0, 0, true},
        {"Down arrow", "Down", 0, 0, 0, true},
        {"Left arrow", "Left", 0, 0, 0, true},
        {"Right arrow", "Right", 0, 0, 0, true},
        {"Insert", "Insert", 0, 0, 0, true},
        {"Page Up", "Prior", 0, 0, 0, true},
        {"Page Down", "Next", 0, 0, 0, false},
        {"Home", "Home", 0, 0, 0, true},
        {"End", "End", 0, 0, 0, true},
        {"t: tumble about the point ahead", "t", 0, 0, 0, false},
        {"left drag right, about the point ahead", nullptr, LeftButton, 60, 0, true},
        {"t: tumble about the origin", "t", 0, 0, 0, false},
        {"left drag up, about the origin", nullptr, LeftButton, 0, -40, true},
        {"middle drag down", nullptr, MiddleButton, 0, 40, true},
        {"right drag", nullptr, RightButton, 30, -20, true},
    };
    auto apply = [&](TarnikApp& app, const Input& input) {
        if (input.key) {
            app.press(input.key);
            return 1;
        }
        app.drag(input.button, input.dx, input.dy, DragSteps);
        return DragSteps;
    };

    int frames = 0;
    const GlTrace trace = record("tarnik_start", [&](TarnikApp& app) {
        const Image start = app.shot();
        for (const Input& input : inputs) {
            const int before = app.frames();
            const int expected = apply(app, input);
            frames += expected;
            EXPECT_EQ(app.frames() - before, expected) << input.what;
            EXPECT_EQ(app.shot().countDifferent(start), 0) << input.what;
        }
        EXPECT_EQ(app.framesDuring(0.3), 0) << "frames after the last input";
    });
    ASSERT_GT(trace.frames().size(), size_t(frames));
    const std::vector<std::string> first = drawingCalls(trace.frames().front());
    for (size_t i = 1; i < trace.frames().size(); ++i)
        EXPECT_EQ(firstDifference(drawingCalls(trace.frames()[i]), first), "") << "frame " << i;

    TarnikApp tarnik("tarnik", options());
    Image previous = tarnik.shot();
    for (const Input& input : inputs) {
        apply(tarnik, input);
        const Image now = tarnik.shot();
        if (input.movesTarnik)
            EXPECT_GT(now.countDifferent(previous), 0) << "tarnik, " << input.what;
        else
            EXPECT_EQ(now.countDifferent(previous), 0) << "tarnik, " << input.what;
        previous = now;
    }
    EXPECT_EQ(tarnik.quit("q"), 0);
}

// q, Q and Escape each end the starter with status 0, also after some driving, and what it
// printed is tarnik's controls text, byte for byte.
TEST(StarterDisplay, QuitKeysEndWithStatusZeroAfterPrintingTarniksControls) {
    VirtualDisplay display;
    std::string controls;
    {
        TarnikApp tarnik("tarnik", options());
        ASSERT_EQ(tarnik.quit("q"), 0) << tarnik.stderrText();
        controls = tarnik.stdoutText();
    }
    ASSERT_EQ(controls.rfind("\n\n************  Controls **************\n", 0), 0u) << controls;

    for (const char* key : {"q", "Q", "Escape"}) {
        TarnikApp starter("tarnik_start", options());
        starter.press("f");
        EXPECT_EQ(starter.quit(key), 0) << key << ": " << starter.stderrText();
        EXPECT_EQ(starter.stdoutText(), controls) << key;
    }
}
