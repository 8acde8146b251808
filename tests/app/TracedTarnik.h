// TracedTarnik: tarnik running under apitrace, for tests that look at what it uploads as
// well as at what it shows. Drive it through app(); call mark() whenever the picture on the
// screen is one to look at later; quit with finish(); then read the frame that was on the
// screen at each mark:
//
//     TracedTarnik run;
//     const int start = run.mark();            // the start picture
//     run.app().press("f", 36);
//     const int driven = run.mark();
//     ASSERT_EQ(run.finish(), 0);
//     mat4 body = run.draws(driven)[...].modelView;
//
// A mark counts the frames drawn for input so far. Each of them is one swap in the trace
// (see XSession.h), so the frame on the screen at a mark is the one that many swaps before
// the end of the trace, however many frames start-up drew.
//
// Picture helpers for the same tests are at the end.
#pragma once

#include "GlTrace.h"
#include "Image.h"
#include "Kovra.h"
#include "TarnikApp.h"

#include <memory>
#include <string>
#include <vector>

// One glDrawArrays with the state it drew with.
struct Draw {
    std::string primitive;  // "cube", "wire cube", "cylinder", "wire cylinder", "disk", ...
    std::string mode;       // "GL_TRIANGLES", ...
    int count = 0;
    mat4 modelView;  // the last matrix uploaded to model_view before it
    vec4 color;      // the last colour uploaded to model_color before it
};

class TracedTarnik {
public:
    explicit TracedTarnik(TarnikOptions options = {}, const std::string& program = "tarnik");
    ~TracedTarnik();

    TarnikApp& app() { return *app_; }

    // The frames drawn for input so far; after finish(), frame(mark) is the one on the
    // screen now.
    int mark();
    // Presses the quit key, waits for the end and reads the trace; returns the exit status.
    int finish(const std::string& quitKey = "q");

    // After finish():
    const GlTrace& trace() const { return *trace_; }
    const std::string& tracePath() const { return path_; }
    // The file a probe build reports its frames to.
    std::string reportPath() const { return path_ + ".probe"; }
    const GlFrame& frame(int mark) const;
    // The calls of the frame's display, from its glClear to the swap, without the fake
    // ones (the first frame also holds everything start-up did before).
    std::vector<const GlCall*> displayCalls(int mark) const;
    double location(const std::string& uniform) const;  // as looked up by the program
    std::vector<Draw> draws(int mark) const;
    std::vector<mat4> modelViews(int mark) const;  // every upload to model_view, in order
    // The view matrix the frame drew the world through, as the program itself named it:
    // only a probe build reports it (run "tarnik_probe", the unchanged program with the
    // kit's probe, see kit/probe.cpp).
    mat4 view(int mark) const;
    mat4 projection(int mark) const;
    // The display's uniform uploads and draws as apitrace printed them, without call
    // numbers: two frames that agree here drew exactly the same.
    std::vector<std::string> drawing(int mark) const;

private:
    std::string path_;
    std::unique_ptr<TarnikApp> app_;
    int startFrames_ = 0;  // damage frames when start-up had settled
    int inputFrames_ = 0;  // frames drawn for input when the program ended
    std::unique_ptr<GlTrace> trace_;
};

// The first draw of `primitive` in `color`, found by what it draws rather than by its
// place in the frame: the car's body is the first solid "cube" in blue, however many draws
// come before it. Throws std::runtime_error if the frame has none.
const Draw& findDraw(const std::vector<Draw>& draws, const std::string& primitive,
                     const vec4& color);

// A matrix from an upload's "value" argument (row-major when transpose is GL_TRUE).
mat4 uploadedMatrix(const GlCall& upload);

// The largest difference between two matrices' entries.
double maxDifference(const mat4& a, const mat4& b);

// The start view: the camera at (0, 20, 30) with rows u = (1, 0, 0), v = (2, -1) / sqrt 5
// and n = (1, 2) / sqrt 5 in y and z, looking down at the origin; viewRotation *
// Translate(-eye), built from those numbers.
mat4 startView();

// The inverse of a view matrix [R | c] with a rotation R: [R^T | -R^T c]. Multiplied on
// the left of an uploaded model-view matrix it gives the model's matrix in world
// coordinates.
mat4 inverseView(const mat4& view);

// ---- Pictures ---------------------------------------------------------------------------

const Pixel White{255, 255, 255};
const Pixel Black{0, 0, 0};
const Pixel BodyBlue{0, 0, 255};
const Pixel RodRed{255, 0, 0};
const Pixel RodGreen{0, 255, 0};

// True for the clear colour 0.5 grey, which the driver may round either way.
bool isGrey(Pixel p);

// The pixels of one exact colour: how many, and their centre of mass.
struct Blob {
    int count = 0;
    double x = 0, y = 0;
};
Blob blob(const Image& image, Pixel colour);

// Where a point given in the frame of modelView lands in a width x height window, in
// window pixels (x right, y down).
struct ScreenPoint {
    double x = 0, y = 0;
};
ScreenPoint project(const mat4& projection, const mat4& modelView, const vec4& point, int width,
                    int height);

// The lengths of the runs of `colour` through (x, y), along the row and along the column.
int runAcross(const Image& image, int x, int y, Pixel colour);
int runDown(const Image& image, int x, int y, Pixel colour);

// Whether `colour` appears within `radius` pixels of (x, y).
bool near(const Image& image, ScreenPoint p, Pixel colour, int radius = 3);
