// The browser pages of both programs (build-web/, from scripts/web --build) in real
// headless Chromium, driven by browse.mjs, against the desktop programs under a virtual X
// server, driven by xdrive, with the same input.
//
// Pictures are compared as SameInputPictures.h says, after the input cases there.
// Measured on those cases: 42 to 264 different pixels for tarnik (30 for tarnik_start),
// where 44 to 742 differ at their own place. A drag that lags one motion event behind (the
// browser's GLUT hands its motion callback the position of the previous event, which
// app/Platform.h undoes) gives 1700 to 4800.
#include "Camera.h"
#include "Controls.h"
#include "Image.h"
#include "Process.h"
#include "SameInputPictures.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string WebDir = TARNIK_WEB_DIR;      // the pages
const std::string BuildDir = TARNIK_BUILD_DIR;  // the desktop programs and xdrive
const std::string Driver = TARNIK_WEB_DRIVER;   // browse.mjs
const std::string Node = TARNIK_NODE;
const std::string SourceDir = TARNIK_SOURCE_DIR;
const std::string XSend = TARNIK_WEB_XSEND;  // real X input for --x-input

const double Timeout = 120;  // seconds for one program run, page or window

struct PageRun {
    int status = -1;          // of browse.mjs: 0 when every action worked
    std::string report;       // its JSON report
    std::string diagnostics;  // its standard error
};

// Opens the page in headless Chromium and performs the actions (xdrive's syntax) once the
// program has printed its controls' last line.
// `options` are browse.mjs's faults to give the page (--without FILE and the like).
PageRun runPage(const std::string& page, const std::vector<std::string>& actions,
                const std::vector<std::string>& options = {}) {
    const std::string ready = ControlsLines[std::size(ControlsLines) - 1];
    std::vector<std::string> argv = {Node, Driver, page, "--timeout", "60", "--ready", ready};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.insert(argv.end(), actions.begin(), actions.end());
    Process p(argv);
    PageRun run;
    run.status = p.wait(Timeout);
    run.report = p.stdoutText();
    run.diagnostics = p.stderrText();
    return run;
}

// Runs the desktop program under xdrive with the actions; returns xdrive's exit status
// and, in `output`, everything it and the program wrote.
int runDesktop(const std::string& program, const std::vector<std::string>& actions,
               std::string& output) {
    std::vector<std::string> argv = {BuildDir + "/xdrive", "--cwd", BuildDir, "--show-output", "--",
                                     "./" + program,       "--"};
    argv.insert(argv.end(), actions.begin(), actions.end());
    Process p(argv);
    const int status = p.wait(Timeout);
    output = p.stdoutText() + p.stderrText();
    return status;
}

// A string field of browse.mjs's JSON report (which JSON.stringify wrote: the escapes
// below are all it uses for our texts).
std::string field(const std::string& json, const std::string& name) {
    const std::string key = "\"" + name + "\": \"";
    size_t at = json.find(key);
    if (at == std::string::npos)
        return "<no " + name + " in the report>";
    std::string value;
    for (at += key.size(); at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            value += json[at];
            continue;
        }
        const char c = json[++at];
        if (c == 'n')
            value += '\n';
        else if (c == 't')
            value += '\t';
        else if (c == 'u') {
            value += char(std::stoi(json.substr(at + 1, 4), nullptr, 16));
            at += 4;
        } else
            value += c;  // \" \\ \/
    }
    return value;
}

bool ended(const std::string& json) { return json.find("\"ended\": true") != std::string::npos; }

bool noErrors(const std::string& json) { return json.find("\"errors\": []") != std::string::npos; }

// The number after the first "name": at or after `from` in browse.mjs's JSON report, or
// NaN when there is none.
double number(const std::string& json, const std::string& name, size_t from = 0) {
    const std::string key = "\"" + name + "\": ";
    const size_t at = json.find(key, from);
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(json.c_str() + at + key.size(), nullptr);
}

// Where each "name": { of the report after `from` begins, in order.
std::vector<size_t> records(const std::string& json, const std::string& name, size_t from) {
    std::vector<size_t> at;
    for (size_t i = json.find("\"" + name + "\": {", from); i != std::string::npos;
         i = json.find("\"" + name + "\": {", i + 1))
        at.push_back(i);
    return at;
}

// What is missing for the browser tests, or "" when everything is there.
std::string missingPrerequisite(const std::string& program) {
    if (!fs::exists(WebDir + "/" + program + ".html"))
        return WebDir + "/" + program +
               ".html is missing: build the pages with scripts/web --build";
    if (!fs::exists(fs::path(Driver).parent_path() / "node_modules" / "playwright-core"))
        return "playwright-core is not installed in tests/web: run scripts/test, or npm ci "
               "--prefix tests/web";
    return "";
}

struct PictureParam {
    const char* program;
    InputCase input;
};

void PrintTo(const PictureParam& param, std::ostream* out) {
    *out << param.program << ":";
    for (const std::string& action : param.input.actions)
        *out << " " << action;
}

class SameInputSamePicture : public testing::TestWithParam<PictureParam> {};

// Gives the desktop program `desktopActions` and the page `pageActions` and compares the
// window's picture with the canvas's; the page's run is left in `pageRun` when given.
void expectSamePicture(const std::string& program, const std::string& name,
                       std::vector<std::string> desktopActions,
                       std::vector<std::string> pageActions, PageRun* pageRun = nullptr) {
    const std::string missing = missingPrerequisite(program);
    ASSERT_EQ(missing, "");

    TempFolder dir;
    const std::string desktopPng = dir.path() + "/desktop.png";
    const std::string pagePng = dir.path() + "/page.png";

    desktopActions.push_back("shot:" + desktopPng);
    std::string output;
    ASSERT_EQ(runDesktop(program, desktopActions, output), 0) << output;

    pageActions.push_back("shot:" + pagePng);
    const PageRun page = runPage(WebDir + "/" + program + ".html", pageActions);
    if (pageRun != nullptr)
        *pageRun = page;
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;

    const Image desktop = Image::readPng(desktopPng);
    const Image canvas = Image::readPng(pagePng);
    ASSERT_EQ(desktop.width, 512);
    ASSERT_EQ(desktop.height, 512);
    ASSERT_EQ(canvas.width, 512);
    ASSERT_EQ(canvas.height, 512);

    const Difference d = compare(desktop, canvas);
    std::cout << program << " " << name << ": " << d.plain << " pixels differ by more than "
              << ChannelTolerance << ", " << d.shifted << " of them (" << d.share() * 100
              << " %) beyond a one-pixel shift\n";
    testing::Test::RecordProperty("different_pixels", d.plain);
    testing::Test::RecordProperty("different_pixels_beyond_shift", d.shifted);
    if (d.share() > MaxDifferentShare) {
        const std::string keep =
            (fs::temp_directory_path() / (std::string("tarnik-web-") + program + "-" + name))
                .string();
        fs::create_directories(keep);
        fs::copy_file(desktopPng, keep + "/desktop.png", fs::copy_options::overwrite_existing);
        fs::copy_file(pagePng, keep + "/page.png", fs::copy_options::overwrite_existing);
        ADD_FAILURE() << d.shifted << " pixels (" << d.share() * 100 << " %) differ by more than "
                      << ChannelTolerance << " from their neighbourhood; at most "
                      << MaxDifferentShare * 100 << " % may. Both pictures are in " << keep;
    }
}

TEST_P(SameInputSamePicture, PageCanvasMatchesDesktopWindow) {
    const PictureParam& param = GetParam();
    expectSamePicture(param.program, param.input.name, param.input.actions, param.input.actions);
}

std::vector<PictureParam> pictureParams() {
    std::vector<PictureParam> params;
    for (const char* program : {"tarnik", "tarnik_start"})
        for (const InputCase& input : InputCases)
            params.push_back({program, input});
    return params;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SameInputSamePicture, testing::ValuesIn(pictureParams()),
                         [](const testing::TestParamInfo<PictureParam>& info) {
                             return std::string(info.param.program) + "_" + info.param.input.name;
                         });

// ---------------------------------------------------------------------------------------
// Keys with Caps Lock, Alt and Ctrl reach the page's program as freeglut hands them to the
// desktop's: with Caps Lock on, f is F, which does nothing; Alt+f is f; Ctrl+f and Ctrl+t
// are the control characters 6 and 20, which do nothing but draw. xdrive cannot hold a
// modifier (and Caps Lock alone draws no frame, which it waits for), so the desktop gets
// the keys that have the same effect there, as measured on the desktop window once: Caps
// Lock + f*12 and Ctrl+f*12, Ctrl+t leave the picture of the start, Alt+f*12 gives the
// picture of f*12.
// ---------------------------------------------------------------------------------------
struct ModifiedKeysCase {
    const char* name;
    std::vector<std::string> pageActions;
    std::vector<std::string> desktopActions;  // the same effect on the desktop
};

const std::vector<ModifiedKeysCase> ModifiedKeysCases = {
    {"CapsLock", {"key:Caps_Lock", "key:f*12", "key:Caps_Lock", "key:f*3"}, {"key:f*3"}},
    {"Alt", {"key:Alt_L+f*12", "key:Alt_L+b*2"}, {"key:f*12", "key:b*2"}},
    // Ctrl+t leaves the tumble point where it was: the drag shows it.
    {"Control",
     {"key:f*3", "key:Control_L+f*4", "key:Control_L+t", "key:Control_L+b", "drag:left:60:-30"},
     {"key:f*3", "drag:left:60:-30"}},
};

void PrintTo(const ModifiedKeysCase& param, std::ostream* out) {
    *out << param.name << ":";
    for (const std::string& action : param.pageActions)
        *out << " " << action;
}

class ModifiedKeys : public testing::TestWithParam<ModifiedKeysCase> {};

TEST_P(ModifiedKeys, ReachTheProgramAsOnTheDesktop) {
    const ModifiedKeysCase& param = GetParam();
    expectSamePicture("tarnik", param.name, param.desktopActions, param.pageActions);
}

INSTANTIATE_TEST_SUITE_P(Tarnik, ModifiedKeys, testing::ValuesIn(ModifiedKeysCases),
                         [](const testing::TestParamInfo<ModifiedKeysCase>& info) {
                             return std::string(info.param.name);
                         });

// The browser keeps its own keys, those the program does nothing with (reload, full
// screen, the focus, Ctrl and Cmd combinations), while the keys that would scroll the
// page under the program, or start a search of it, do not reach the browser.
TEST(PageKeys, BrowserKeepsItsOwnKeysAndThePageNeverScrolls) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    const std::vector<std::pair<const char*, bool>> keys = {
        // the key, whether the browser's own action is left alone
        {"F5", true},          {"F11", true},
        {"Tab", true},         {"BackSpace", true},
        {"Control_L+r", true}, {"Control_L+f", true},
        {"Super_L+r", true},   {"Up", false},
        {"Down", false},       {"Prior", false},
        {"Next", false},       {"Home", false},
        {"End", false},        {"Control_L+End", false},
        {"f", false},          {"Alt_L+f", false},
    };
    std::vector<std::string> actions;
    for (const auto& key : keys)
        actions.push_back(std::string("default:") + key.first);
    const PageRun page = runPage(WebDir + "/tarnik.html", actions);
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;
    for (const auto& key : keys) {
        const std::string entry =
            std::string("\"") + key.first + "\": " + (key.second ? "true" : "false");
        EXPECT_NE(page.report.find(entry), std::string::npos) << entry << "\n" << page.report;
    }
}

// ---------------------------------------------------------------------------------------
// The page itself.
// ---------------------------------------------------------------------------------------
class Page : public testing::TestWithParam<const char*> {};

// It loads without a script error, shows the controls text exactly, nothing on standard
// error, makes one WebGL context, and draws.
TEST_P(Page, LoadsShowsTheControlsTextAndDraws) {
    ASSERT_EQ(missingPrerequisite(GetParam()), "");
    TempFolder dir;
    const PageRun page =
        runPage(WebDir + "/" + GetParam() + ".html", {"shot:" + dir.path() + "/start.png"});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;
    EXPECT_EQ(field(page.report, "stdout"), controlsText());
    EXPECT_EQ(field(page.report, "stderr"), "");
    EXPECT_FALSE(ended(page.report)) << page.report;
    // Beside the controls text, what it leaves out.
    EXPECT_NE(field(page.report, "text")
                  .find("Escape quits too, and the Left arrow turns the camera left."),
              std::string::npos)
        << page.report;
    // The program's own context and the outside view's are the only ones: the page's WebGL
    // 2 check makes none.
    EXPECT_NE(page.report.find("\"webglContexts\": 2\n"), std::string::npos) << page.report;

    // The grey clear colour in the corner, and the scene over a good part of the canvas.
    const Image canvas = Image::readPng(dir.path() + "/start.png");
    ASSERT_EQ(canvas.width, 512);
    const Pixel grey = canvas.at(2, 2);
    EXPECT_LE(channelDifference(grey, Pixel{128, 128, 128}), 1) << grey;
    int drawn = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            drawn += canvas.at(x, y) != grey ? 1 : 0;
    EXPECT_GT(drawn, 512 * 512 / 20);
}

// Each quit key ends the program, and the page says so, with the exit status; the quit is
// no script error.
TEST_P(Page, QuitKeysEndTheProgramAndThePageSaysSo) {
    ASSERT_EQ(missingPrerequisite(GetParam()), "");
    for (const char* key : {"q", "Q", "Escape"}) {
        SCOPED_TRACE(key);
        const PageRun page =
            runPage(WebDir + "/" + GetParam() + ".html", {"key:f", std::string("key:") + key});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        EXPECT_TRUE(ended(page.report)) << page.report;
        EXPECT_NE(field(page.report, "status").find("ended (exit status 0)"), std::string::npos)
            << page.report;
        EXPECT_TRUE(noErrors(page.report)) << page.report;
    }
}

// After a quit key (typed or the key pad's q) the page offers to start the program again,
// and does so without a reload: the new program starts as the first did (the picture is
// the desktop's after the keys given since), on a new canvas with the keys, and nothing of
// the ended one stays (its WebAssembly memory is collected).
TEST_P(Page, StartsAgainAfterAQuitKeyWithoutAReload) {
    ASSERT_EQ(missingPrerequisite(GetParam()), "");
    TempFolder dir;
    std::string output;
    ASSERT_EQ(runDesktop(GetParam(), {"key:b", "key:Up*2", "shot:" + dir.path() + "/desktop.png"},
                         output),
              0)
        << output;
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "the key pad's q" : "the q key");
        const std::vector<std::string> quit = {touch ? "tap:q" : "key:q"};
        std::vector<std::string> actions = {"key:f*3"};
        actions.insert(actions.end(), quit.begin(), quit.end());
        actions.insert(actions.end(),
                       {"start-again", "key:f*2", "key:Escape", "start-again", "key:b", "key:Up*2",
                        "count-memories", "shot:" + dir.path() + "/page.png"});
        std::vector<std::string> options;
        if (touch)
            options = {"--touch", "--viewport", "760x900"};
        const PageRun page = runPage(WebDir + "/" + GetParam() + ".html", actions, options);
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        EXPECT_TRUE(noErrors(page.report)) << page.report;
        EXPECT_FALSE(ended(page.report)) << page.report;
        EXPECT_EQ(field(page.report, "status").rfind("Running: ", 0), 0u) << page.report;
        EXPECT_EQ(field(page.report, "stdout"), controlsText());
        EXPECT_NE(page.report.find("\"focus\": true"), std::string::npos) << page.report;
        EXPECT_EQ(number(page.report, "wasmMemories"), 1) << page.report;
        const Difference d = compare(Image::readPng(dir.path() + "/desktop.png"),
                                     Image::readPng(dir.path() + "/page.png"));
        EXPECT_LE(d.share(), MaxDifferentShare) << d.shifted << " pixels differ";
    }
}

// A drag begun outside the canvas (on the page below it) moves nothing, as a drag begun
// outside a desktop window never reaches the program; one begun on the canvas still turns
// the view.
TEST_P(Page, DragsBegunOutsideTheCanvasMoveNothing) {
    ASSERT_EQ(missingPrerequisite(GetParam()), "");
    TempFolder dir;
    const PageRun page = runPage(WebDir + "/" + GetParam() + ".html",
                                 {"shot:" + dir.path() + "/before.png", "outside-drag:left:60:-100",
                                  "outside-drag:right:40:-100", "shot:" + dir.path() + "/after.png",
                                  "drag:left:60:0", "shot:" + dir.path() + "/dragged.png"});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    const Image before = Image::readPng(dir.path() + "/before.png");
    EXPECT_EQ(before.countDifferent(Image::readPng(dir.path() + "/after.png")), 0);
    if (std::string(GetParam()) == "tarnik") {
        EXPECT_GT(before.countDifferent(Image::readPng(dir.path() + "/dragged.png")), 10000);
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Page, testing::Values("tarnik", "tarnik_start"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// `image` enlarged `factor` times: each pixel a factor x factor block.
Image enlarged(const Image& image, int factor) {
    Image out(image.width * factor, image.height * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.set(x, y, image.at(x / factor, y / factor));
    return out;
}

// The input of the high-density screen's tests: keys, and the three drags.
const std::vector<std::vector<std::string>> HighDensityInputs = {
    {"key:f*12", "key:Up*5"},
    {"key:t", "drag:left:60:-30", "drag:right:40:20", "drag:middle:30:10"},
};

// At device pixel ratio 2 the drawing buffer has the screen's pixels (a 1024 x 1024 canvas
// picture, not 512 x 512 stretched), and it is the desktop window's picture after the same
// input, enlarged twice: keys, and drags of N CSS pixels acting as N window pixels. The
// pictures are compared at the screen's resolution, as the others are at the window's:
// WebGL draws a line one screen pixel wide, so an outline is half as wide as the window's
// (and a picture scaled down to CSS pixels would show it at half strength), but it lies
// within the enlarged window's line.
TEST(HighDensityScreen, CanvasDrawsAtTheScreensResolutionAndDragsInCssPixels) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    for (const std::vector<std::string>& input : HighDensityInputs) {
        TempFolder dir;
        std::vector<std::string> actions = input;
        actions.push_back("shot:" + dir.path() + "/desktop.png");
        std::string output;
        ASSERT_EQ(runDesktop("tarnik", actions, output), 0) << output;
        actions.back() = "shot:" + dir.path() + "/page.png";
        const PageRun page = runPage(WebDir + "/tarnik.html", actions, {"--scale", "2"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        EXPECT_TRUE(noErrors(page.report)) << page.report;
        const Image sharp = Image::readPng(dir.path() + "/page.png");
        ASSERT_EQ(sharp.width, 1024);
        ASSERT_EQ(sharp.height, 1024);
        const Image desktop = enlarged(Image::readPng(dir.path() + "/desktop.png"), 2);
        const Difference d = compare(desktop, sharp);
        const double share = d.shifted / double(1024 * 1024);
        std::cout << "device pixel ratio 2, " << input.back() << ": " << d.shifted
                  << " pixels beyond a one-pixel shift\n";
        if (share > MaxDifferentShare) {
            const fs::path keep = fs::temp_directory_path() / "tarnik-web-high-density";
            fs::create_directories(keep);
            desktop.writePng((keep / "desktop-enlarged.png").string());
            sharp.writePng((keep / "page.png").string());
            ADD_FAILURE() << d.shifted << " pixels (" << share * 100
                          << " %) differ; both pictures are in " << keep.string();
        }
    }
}

// `image` scaled down `factor` times: each pixel the mean of a factor x factor block.
Image reduced(const Image& image, int factor) {
    Image out(image.width / factor, image.height / factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const Pixel p = image.at(x * factor + dx, y * factor + dy);
                    sum[0] += p.r;
                    sum[1] += p.g;
                    sum[2] += p.b;
                }
            const int n = factor * factor;
            out.set(x, y,
                    Pixel{uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n),
                          uint8_t((sum[2] + n / 2) / n)});
        }
    return out;
}

// The picture at device pixel ratio 2, scaled down, is the page's at ratio 1. WebGL draws
// every line one screen pixel wide, and no wider: Chromium's WebGL 2 offers line widths
// from 1 to 1 (ALIASED_LINE_WIDTH_RANGE), and a line drawn twice, a screen pixel apart,
// lies beside the ratio-1 line as often as on it (measured: 1.0 % and 1.6 % of the pixels
// differ then in the plain comparison, against 1.0 % and 1.3 % with one line). So an
// outline, scaled down, is a line of a quarter to three quarters strength: one screen
// pixel covers one to three of the four behind a CSS pixel. The comparison takes the
// outlines apart from the rest:
//   - away from the outlines (no outline pixel of the ratio-1 picture in the 3 x 3
//     neighbourhood), the pictures match as the desktop's and the page's do;
//   - on each outline pixel of the ratio-1 picture, the scaled-down one has, at its place
//     or next to it, a pixel darkened by at least a quarter line: its brightness (the sum
//     of the channels) at most three quarters of the brightest pixel about the outline's.
// Both pictures come from the same rasteriser, so next to nothing may differ. Measured on
// the cases below: 0 and 0 pixels differ away from the outlines, 0 and 5 outline pixels
// have no line (the plain comparison: 2648 and 3416 pixels, 1.0 % and 1.3 %). With one f
// press more for the ratio-2 page: 338 and 346 pixels away from the outlines, 123 and 174
// outline pixels without a line; with one Up press more (the first case): 10095 and 769.
struct ThinLineDifference {
    int awayFromOutlines = 0;  // pixels away from the outlines differing beyond a shift
    int outlinesMissing = 0;   // outline pixels with no line at or next to them
};
const double MaxThinLineShare = 0.0001;  // 0.01 %: 26 of the 262144 pixels, for each count

bool isOutline(Pixel p) { return std::max({p.r, p.g, p.b}) <= ChannelTolerance; }

int brightness(Pixel p) { return p.r + p.g + p.b; }

ThinLineDifference compareThinLines(const Image& atOne, const Image& scaledDown) {
    ThinLineDifference d;
    // Calls visit(nx, ny) for (x, y) and the pixels next to it.
    const auto near = [&](int x, int y, auto visit) {
        for (int ny = std::max(0, y - 1); ny <= std::min(atOne.height - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(atOne.width - 1, x + 1); ++nx)
                visit(nx, ny);
    };
    for (int y = 0; y < atOne.height; ++y)
        for (int x = 0; x < atOne.width; ++x) {
            const Pixel p = atOne.at(x, y);
            bool byOutline = false;
            int brightest = 0;  // about (x, y) in the ratio-1 picture
            near(x, y, [&](int nx, int ny) {
                byOutline = byOutline || isOutline(atOne.at(nx, ny));
                brightest = std::max(brightest, brightness(atOne.at(nx, ny)));
            });
            bool matched = false;
            if (isOutline(p)) {
                near(x, y, [&](int nx, int ny) {
                    matched = matched || 4 * brightness(scaledDown.at(nx, ny)) <=
                                             3 * brightest + 4 * 3 * ChannelTolerance;
                });
                d.outlinesMissing += matched ? 0 : 1;
            } else if (!byOutline) {
                near(x, y, [&](int nx, int ny) {
                    matched =
                        matched || channelDifference(p, scaledDown.at(nx, ny)) <= ChannelTolerance;
                });
                d.awayFromOutlines += matched ? 0 : 1;
            }
        }
    return d;
}

TEST(HighDensityScreen, ScaledDownCanvasIsThePageAtRatioOne) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    for (const std::vector<std::string>& input : HighDensityInputs) {
        SCOPED_TRACE(input.back());
        TempFolder dir;
        std::vector<std::string> actions = input;
        actions.push_back("shot:" + dir.path() + "/one.png");
        const PageRun one = runPage(WebDir + "/tarnik.html", actions);
        ASSERT_EQ(one.status, 0) << one.report << one.diagnostics;
        actions.back() = "shot:" + dir.path() + "/two.png";
        const PageRun two = runPage(WebDir + "/tarnik.html", actions, {"--scale", "2"});
        ASSERT_EQ(two.status, 0) << two.report << two.diagnostics;
        const Image atOne = Image::readPng(dir.path() + "/one.png");
        const Image sharp = Image::readPng(dir.path() + "/two.png");
        ASSERT_EQ(sharp.width, 2 * atOne.width);
        const Image scaledDown = reduced(sharp, 2);
        const ThinLineDifference d = compareThinLines(atOne, scaledDown);
        std::cout << "device pixel ratio 2 scaled down, " << input.back() << ": "
                  << d.awayFromOutlines << " pixels differ away from the outlines, "
                  << d.outlinesMissing << " outline pixels have no line ("
                  << compare(atOne, scaledDown).shifted << " differ in the plain comparison)\n";
        const int allowed = int(MaxThinLineShare * atOne.width * atOne.height);
        EXPECT_LE(d.awayFromOutlines, allowed);
        EXPECT_LE(d.outlinesMissing, allowed);
    }
}

// On a touch screen (Chromium's mobile emulation, real touch events) one finger tumbles as
// the left button does, two fingers moved together pan as the right one, two fingers
// spread zoom as the middle one moved down by as much (the scene comes closer, as on a
// phone's map), and the key pad's buttons send their
// keys: the canvas is the desktop window after the equivalent drags and keys.
TEST(TouchScreen, FingersAndKeyPadActAsTheMouseAndKeysOnTheDesktop) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    struct Case {
        std::vector<std::string> page, desktop;
    };
    const std::vector<Case> cases = {
        {{"touch-drag:60:-30", "tap:f*3", "tap:ArrowUp*2", "tap:PageUp"},
         {"drag:left:60:-30", "key:f*3", "key:Up*2", "key:Prior"}},
        {{"tap:t", "touch-drag:40:10", "touch-pan:40:20", "touch-pinch:30"},
         {"key:t", "drag:left:40:10", "drag:right:40:20", "drag:middle:0:30"}},
        // A finger left on the canvas after a spread moves nothing.
        {{"touch-pinch-lift:40"}, {"drag:middle:0:40"}},
        // Pinched together, the fingers move the scene away.
        {{"touch-pinch:-20"}, {"drag:middle:0:-20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.front());
        TempFolder dir;
        std::vector<std::string> desktopActions = c.desktop, pageActions = c.page;
        desktopActions.push_back("shot:" + dir.path() + "/desktop.png");
        pageActions.push_back("shot:" + dir.path() + "/page.png");
        std::string output;
        ASSERT_EQ(runDesktop("tarnik", desktopActions, output), 0) << output;
        const PageRun page =
            runPage(WebDir + "/tarnik.html", pageActions, {"--touch", "--viewport", "760x900"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        // No "Unable to preventDefault inside passive event listener" either.
        EXPECT_TRUE(noErrors(page.report)) << page.report;
        const Difference d = compare(Image::readPng(dir.path() + "/desktop.png"),
                                     Image::readPng(dir.path() + "/page.png"));
        std::cout << "touch, " << c.page.back() << ": " << d.shifted
                  << " pixels beyond a one-pixel shift\n";
        EXPECT_LE(d.share(), MaxDifferentShare) << d.shifted << " pixels differ";
    }
}

// ---------------------------------------------------------------------------------------
// The pages in a course page's frame (browse.mjs --frame: the course page and the page
// from two servers on the loopback address, the course page 1000 x 1000 pixels of frame
// and 3000 pixels of its own text under it).
// ---------------------------------------------------------------------------------------

// The keys given after the click: the program's own, and every key that would scroll the
// course page (the program does nothing with Page Down and the space bar).
const std::vector<std::string> FrameKeys = {"key:f*3",   "key:Down*3", "key:Next*2", "key:space*2",
                                            "key:End*2", "key:Prior",  "key:Home"};
// And a drag from the canvas centre released outside the frame (which is 1000 pixels wide).
const char* const DragOutOfTheFrame = "drag:left:800:0";

struct FrameCase {
    const char* name;
    const char* page;                  // in the browser build's folder
    std::vector<std::string> options;  // browse.mjs's --frame, --sandbox, --x-input
};

// What the page's program is, from its file name.
std::string programOf(const std::string& page) {
    const std::string name = fs::path(page).stem().string();
    return name;
}

void PrintTo(const FrameCase& param, std::ostream* out) { *out << param.name; }

class CoursePageFrame : public testing::TestWithParam<FrameCase> {};

// One click on the canvas gives the program the keys: they change the picture exactly as
// on the desktop, and none of them moves the course page. A drag released outside the
// frame ends there: moving the mouse back over the canvas with no button held turns
// nothing. The page tells the course page its size. (The browser's own input hands a
// frame of another site no movements outside it, which real input does, as the desktop's
// window gets them: the picture after the drag is compared with the desktop's in the real
// input's test below.)
TEST_P(CoursePageFrame, KeysAfterOneClickDragsEndOutsideAndTheSizeArrives) {
    const FrameCase& param = GetParam();
    const std::string page = WebDir + "/" + param.page;
    if (std::string(param.page).rfind("single-file/", 0) == 0 && !fs::exists(page))
        GTEST_SKIP() << page << " is missing: the browser build was not configured with "
                     << "-DTARNIK_SINGLE_FILE=ON (scripts/web --single-file)";
    const std::string program = programOf(param.page);
    ASSERT_EQ(missingPrerequisite(program), "");
    TempFolder dir;
    std::vector<std::string> desktopActions = FrameKeys;
    desktopActions.push_back("shot:" + dir.path() + "/desktop.png");
    std::string output;
    ASSERT_EQ(runDesktop(program, desktopActions, output), 0) << output;

    std::vector<std::string> actions = {"click"};
    actions.insert(actions.end(), FrameKeys.begin(), FrameKeys.end());
    actions.insert(actions.end(), {"shot:" + dir.path() + "/keys.png", DragOutOfTheFrame,
                                   "shot:" + dir.path() + "/released.png", "hover:-100:60",
                                   "shot:" + dir.path() + "/page.png", "layout"});
    std::vector<std::string> options = {"--viewport", "1100x900"};
    options.insert(options.end(), param.options.begin(), param.options.end());
    const PageRun run = runPage(page, actions, options);
    ASSERT_EQ(run.status, 0) << run.report << run.diagnostics;
    EXPECT_TRUE(noErrors(run.report)) << run.report;
    EXPECT_FALSE(ended(run.report)) << run.report;
    EXPECT_NE(run.report.find("\"focus\": true"), std::string::npos) << run.report;

    const Image keys = Image::readPng(dir.path() + "/keys.png");
    const Difference d = compare(Image::readPng(dir.path() + "/desktop.png"), keys);
    std::cout << param.name << ": " << d.shifted << " pixels beyond a one-pixel shift\n";
    EXPECT_LE(d.share(), MaxDifferentShare) << d.shifted << " pixels differ from the desktop's";
    const Image released = Image::readPng(dir.path() + "/released.png");
    if (program == "tarnik") {
        EXPECT_GT(keys.countDifferent(released), 10000) << "the drag turned nothing";
    }
    EXPECT_EQ(released.countDifferent(Image::readPng(dir.path() + "/page.png")), 0)
        << "the drag went on after its release";

    const size_t course = run.report.find("\"course\": {");
    ASSERT_NE(course, std::string::npos) << run.report;
    EXPECT_EQ(number(run.report, "scrollX", course), 0) << run.report;
    EXPECT_EQ(number(run.report, "scrollY", course), 0) << run.report;
    // The last size message: the frame's width, and the page's height down to the end of
    // the text under the program's output.
    const size_t last = run.report.rfind("\"type\": \"tarnik:size\"");
    ASSERT_NE(last, std::string::npos) << "no size message:\n" << run.report;
    EXPECT_EQ(number(run.report, "width", last), 1000) << run.report;
    const double height = number(run.report, "height", last);
    const double outputBottom = number(run.report, "bottom", run.report.find("\"stdout\": {"));
    EXPECT_GT(height, outputBottom) << run.report;
    EXPECT_LT(height, outputBottom + 100) << run.report;
}

std::vector<FrameCase> frameCases() {
    const std::vector<std::string> sandboxed = {"--frame", "cross-site", "--sandbox",
                                                "allow-scripts"};
    return {
        {"Tarnik_CrossSite", "tarnik.html", {"--frame", "cross-site"}},
        {"Starter_CrossSite", "tarnik_start.html", {"--frame", "cross-site"}},
        {"Tarnik_SameSite", "tarnik.html", {"--frame", "same-site"}},
        {"OneFileTarnik_CrossSite", "single-file/tarnik.html", {"--frame", "cross-site"}},
        {"OneFileStarter_CrossSite", "single-file/tarnik_start.html", {"--frame", "cross-site"}},
        {"OneFileTarnik_Sandboxed", "single-file/tarnik.html", sandboxed},
        {"OneFileStarter_Sandboxed", "single-file/tarnik_start.html", sandboxed},
        {"OneFileTarnik_Data", "single-file/tarnik.html", {"--frame", "data"}},
        {"OneFileTarnik_Blob", "single-file/tarnik.html", {"--frame", "blob"}},
        {"OneFileTarnik_Srcdoc", "single-file/tarnik.html", {"--frame", "srcdoc"}},
        {"OneFileTarnik_SandboxedSrcdoc",
         "single-file/tarnik.html",
         {"--frame", "srcdoc", "--sandbox", "allow-scripts"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Embeddings, CoursePageFrame, testing::ValuesIn(frameCases()),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                             return std::string(info.param.name);
                         });

// The same with real input: a headed Chromium on a virtual X server, the mouse and the keys
// given through XTEST as a user's are (the release outside a frame of another site is the
// one the browser's own input does not show).
class CoursePageFrameRealInput : public testing::TestWithParam<FrameCase> {};

TEST_P(CoursePageFrameRealInput, KeysAfterOneClickAndADragEndedOutsideAsOnTheDesktop) {
    FrameCase param = GetParam();
    const std::string page = WebDir + "/" + param.page;
    if (std::string(param.page).rfind("single-file/", 0) == 0 && !fs::exists(page))
        GTEST_SKIP() << page << " is missing: scripts/web --single-file builds it";
    const std::string program = programOf(param.page);
    ASSERT_EQ(missingPrerequisite(program), "");
    TempFolder dir;
    std::vector<std::string> desktopActions = FrameKeys;
    desktopActions.insert(desktopActions.end(),
                          {DragOutOfTheFrame, "shot:" + dir.path() + "/desktop.png"});
    std::string output;
    ASSERT_EQ(runDesktop(program, desktopActions, output), 0) << output;

    VirtualDisplay display;  // DISPLAY for browse.mjs and its browser
    std::vector<std::string> actions = {"click"};
    actions.insert(actions.end(), FrameKeys.begin(), FrameKeys.end());
    actions.insert(actions.end(), {DragOutOfTheFrame, "shot:" + dir.path() + "/released.png",
                                   "hover:-100:60", "shot:" + dir.path() + "/page.png"});
    std::vector<std::string> options = {"--viewport", "1200x1000", "--x-input", XSend};
    options.insert(options.end(), param.options.begin(), param.options.end());
    const PageRun run = runPage(page, actions, options);
    ASSERT_EQ(run.status, 0) << run.report << run.diagnostics;
    EXPECT_TRUE(noErrors(run.report)) << run.report;
    EXPECT_NE(run.report.find("\"focus\": true"), std::string::npos) << run.report;
    const Image released = Image::readPng(dir.path() + "/released.png");
    const Difference d = compare(Image::readPng(dir.path() + "/desktop.png"), released);
    std::cout << param.name << ", real input: " << d.shifted
              << " pixels beyond a one-pixel shift\n";
    EXPECT_LE(d.share(), MaxDifferentShare) << d.shifted << " pixels differ from the desktop's";
    EXPECT_EQ(released.countDifferent(Image::readPng(dir.path() + "/page.png")), 0)
        << "the drag went on after its release";
    const size_t course = run.report.find("\"course\": {");
    EXPECT_EQ(number(run.report, "scrollY", course), 0) << run.report;
}

INSTANTIATE_TEST_SUITE_P(
    Embeddings, CoursePageFrameRealInput,
    testing::Values(FrameCase{"Tarnik_CrossSite", "tarnik.html", {"--frame", "cross-site"}},
                    FrameCase{"OneFileTarnik_Sandboxed",
                              "single-file/tarnik.html",
                              {"--frame", "cross-site", "--sandbox", "allow-scripts"}}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Tab from the course page's link before the frame reaches the program, in a frame of
// another site too, with a real Tab key and without: the keys after it drive the program.
TEST(CoursePageFrameTab, TabFromTheCoursePageGivesTheProgramTheKeys) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    TempFolder dir;
    std::string output;
    ASSERT_EQ(runDesktop("tarnik", {"key:f*3", "key:Up*2", "shot:" + dir.path() + "/desktop.png"},
                         output),
              0)
        << output;
    const Image desktop = Image::readPng(dir.path() + "/desktop.png");
    for (const bool realInput : {false, true}) {
        SCOPED_TRACE(realInput ? "real X input" : "the browser's input");
        std::unique_ptr<VirtualDisplay> display;
        std::vector<std::string> options = {"--viewport", "1100x900", "--frame", "cross-site"};
        if (realInput) {
            display = std::make_unique<VirtualDisplay>();
            options.insert(options.end(), {"--x-input", XSend});
        }
        const PageRun run = runPage(
            WebDir + "/tarnik.html",
            {"course-tab", "key:f*3", "key:Up*2", "shot:" + dir.path() + "/page.png"}, options);
        ASSERT_EQ(run.status, 0) << run.report << run.diagnostics;
        EXPECT_NE(run.report.find("\"focus\": true"), std::string::npos) << run.report;
        const Difference d = compare(desktop, Image::readPng(dir.path() + "/page.png"));
        EXPECT_LE(d.share(), MaxDifferentShare) << d.shifted << " pixels differ";
    }
}

// In a frame whose keys the program does not have yet, the page says how to give them;
// once it has them, it does not.
TEST(CoursePageFrameTab, PageSaysHowToGiveTheProgramTheKeys) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    const std::string hint = "To give the program the keys, click the picture";
    const PageRun before = runPage(WebDir + "/tarnik.html", {}, {"--frame", "cross-site"});
    ASSERT_EQ(before.status, 0) << before.report << before.diagnostics;
    EXPECT_NE(field(before.report, "text").find(hint), std::string::npos) << before.report;
    const PageRun after = runPage(WebDir + "/tarnik.html", {"click"}, {"--frame", "cross-site"});
    ASSERT_EQ(after.status, 0) << after.report << after.diagnostics;
    EXPECT_EQ(field(after.report, "text").find(hint), std::string::npos) << after.report;
}

// ---------------------------------------------------------------------------------------
// The drawing buffer after the start.
// ---------------------------------------------------------------------------------------

// The browser window changes after the page has loaded: its size, its orientation, the
// device pixel ratio with it (a move to a larger and denser screen), the browser's zoom
// (with real input: a headless browser has no zoom, and one whose ratio alone is changed
// tells the page nothing, as no real browser does). After each change the drawing buffer is
// the canvas's CSS size times the ratio, and the picture is that of a page loaded in a
// window of that size and ratio after the same keys.
TEST(DrawingBuffer, FollowsTheCanvasAfterEveryChangeWithThePictureOfAPageLoadedThere) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    struct Run {
        const char* name;
        std::vector<std::string> options;  // the window it is loaded in
        std::vector<std::string> changes;  // browse.mjs's actions, each change's apart by spaces
        bool touch, realInput;
    };
    const std::vector<Run> runs = {
        {"window",
         {"--viewport", "760x600"},
         {"screen:1000x700:2", "screen:500x700:2", "screen:760x600:1"},
         false,
         false},
        {"phone turned",
         {"--viewport", "390x844", "--scale", "3", "--touch"},
         {"screen:844x390:3:landscape", "screen:390x844:3:portrait"},
         true,
         false},
        // 125 %, 150 % and back (at 110 % the canvas is 511.99 CSS pixels at an odd place
        // of a screen pixel, and the picture taken of it is resampled)
        {"zoom",
         {"--viewport", "1200x1100"},
         {"zoom:in zoom:in", "zoom:in", "zoom:out"},
         false,
         true},
    };
    const std::vector<std::string> keys = {"key:f*3", "key:Up*2"};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        TempFolder dir;
        std::unique_ptr<VirtualDisplay> display;
        std::vector<std::string> options = r.options;
        if (r.realInput) {
            display = std::make_unique<VirtualDisplay>();
            options.insert(options.end(), {"--x-input", XSend});
        }
        std::vector<std::string> actions = keys;
        for (size_t i = 0; i < r.changes.size(); ++i) {
            std::istringstream change(r.changes[i]);
            for (std::string action; change >> action;)
                actions.push_back(action);
            actions.insert(actions.end(), {"layout", "shot:" + dir.path() + "/changed" +
                                                         std::to_string(i) + ".png"});
        }
        const PageRun run = runPage(WebDir + "/tarnik.html", actions, options);
        ASSERT_EQ(run.status, 0) << run.report << run.diagnostics;
        EXPECT_TRUE(noErrors(run.report)) << run.report;
        const std::vector<size_t> layouts =
            records(run.report, "canvas", run.report.find("\"layouts\": ["));
        ASSERT_EQ(layouts.size(), r.changes.size()) << run.report;
        display.reset();
        for (size_t i = 0; i < r.changes.size(); ++i) {
            SCOPED_TRACE(r.changes[i]);
            const size_t at = layouts[i];
            const double cssWidth =
                number(run.report, "right", at) - number(run.report, "left", at);
            const double ratio = number(run.report, "ratio", at);
            const size_t viewport = run.report.find("\"viewport\": {", at);
            const std::string size = std::to_string(int(number(run.report, "width", viewport))) +
                                     "x" +
                                     std::to_string(int(number(run.report, "height", viewport)));
            const double buffer = number(run.report, "width", run.report.find("\"buffer\": {", at));
            EXPECT_EQ(buffer, std::round(cssWidth * ratio)) << run.report;

            std::ostringstream scale;
            scale << ratio;
            std::vector<std::string> there = {"--viewport", size, "--scale", scale.str()};
            if (r.touch)
                there.push_back("--touch");
            std::vector<std::string> loaded = keys;
            loaded.push_back("shot:" + dir.path() + "/loaded.png");
            const PageRun reference = runPage(WebDir + "/tarnik.html", loaded, there);
            ASSERT_EQ(reference.status, 0) << reference.report << reference.diagnostics;
            const Image changed =
                Image::readPng(dir.path() + "/changed" + std::to_string(i) + ".png");
            const Image fresh = Image::readPng(dir.path() + "/loaded.png");
            ASSERT_EQ(changed.width, fresh.width);
            ASSERT_EQ(changed.height, fresh.height);
            const Difference d = compare(fresh, changed);
            std::cout << r.name << ", " << r.changes[i] << ": window " << size << " at " << ratio
                      << ", canvas " << cssWidth << " CSS pixels, buffer " << buffer << ", "
                      << d.plain << " pixels differ from a page loaded there\n";
            EXPECT_LE(d.share(), MaxThinLineShare) << d.shifted << " pixels differ";
        }
    }
}

// A course page that makes its frame narrower: the canvas follows the frame's width, and
// its buffer and picture are those of a page loaded in a window as wide.
TEST(DrawingBuffer, FollowsAFrameMadeNarrower) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    TempFolder dir;
    const PageRun run = runPage(
        WebDir + "/tarnik.html",
        {"click", "key:f*3", "frame-size:400x900", "layout", "shot:" + dir.path() + "/frame.png"},
        {"--viewport", "1100x900", "--frame", "cross-site"});
    ASSERT_EQ(run.status, 0) << run.report << run.diagnostics;
    const PageRun reference =
        runPage(WebDir + "/tarnik.html", {"key:f*3", "shot:" + dir.path() + "/window.png"},
                {"--viewport", "400x900"});
    ASSERT_EQ(reference.status, 0) << reference.report << reference.diagnostics;
    const Image frame = Image::readPng(dir.path() + "/frame.png");
    const Image window = Image::readPng(dir.path() + "/window.png");
    EXPECT_EQ(frame.width, 400 - 32);
    ASSERT_EQ(frame.width, window.width);
    EXPECT_EQ(number(run.report, "width", run.report.find("\"buffer\": {")), 368) << run.report;
    const Difference d = compare(window, frame);
    EXPECT_LE(d.share(), MaxThinLineShare) << d.shifted << " pixels differ";
}

// The one-file page (single-file/, built with -DTARNIK_SINGLE_FILE=ON) alone in a folder
// runs served and opened straight from disk, and draws what the desktop window draws.
TEST(SingleFilePage, RunsAloneFromAServerAndFromDisk) {
    const std::string single = WebDir + "/single-file/tarnik.html";
    if (!fs::exists(single))
        GTEST_SKIP() << single << " is missing: the browser build was not configured with "
                     << "-DTARNIK_SINGLE_FILE=ON (scripts/web --single-file)";
    TempFolder dir;
    fs::create_directories(dir.path() + "/alone");
    fs::copy_file(single, dir.path() + "/alone/tarnik.html");
    const std::vector<std::string> input = {"key:f*12", "drag:left:60:-30"};
    std::vector<std::string> actions = input;
    actions.push_back("shot:" + dir.path() + "/desktop.png");
    std::string output;
    ASSERT_EQ(runDesktop("tarnik", actions, output), 0) << output;
    const Image desktop = Image::readPng(dir.path() + "/desktop.png");
    for (const bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk ? "from disk" : "served");
        actions.back() = "shot:" + dir.path() + "/page.png";
        const PageRun page = runPage(
            dir.path() + "/alone/tarnik.html", actions,
            fromDisk ? std::vector<std::string>{"--from-file"} : std::vector<std::string>{});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        EXPECT_TRUE(noErrors(page.report)) << page.report;
        EXPECT_EQ(field(page.report, "stdout"), controlsText());
        const Difference d = compare(desktop, Image::readPng(dir.path() + "/page.png"));
        EXPECT_LE(d.share(), MaxDifferentShare) << d.shifted << " pixels differ";
    }
}

// The controls text beside the canvas on a laptop's 1366 x 768 screen (the browser's
// window 1366 x 650 inside its bars), all of it above the fold, with the outside view
// hidden; with it, the two canvases side by side and the camera panel beside them, above
// the fold. Under the canvas on a phone 390 pixels wide, the canvas as wide as the screen
// lets it be, drawn at the screen's resolution, the outside view under it, and nothing
// wider than the screen.
TEST(PageLayout, TextBesideTheCanvasOnALaptopUnderItOnAPhone) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    struct Box {
        double left, top, right, bottom;
    };
    const auto box = [](const std::string& report, const std::string& name) {
        const size_t at = report.find("\"" + name + "\": {");
        Box b{};
        if (at == std::string::npos)
            return b;
        const auto number = [&](const char* key) {
            const size_t k = report.find(std::string("\"") + key + "\": ", at);
            return std::stod(report.substr(k + std::string(key).size() + 4));
        };
        if (name == "buffer" || name == "page")
            return Box{0, 0, number("width"), number("height")};
        return Box{number("left"), number("top"), number("right"), number("bottom")};
    };
    {
        SCOPED_TRACE("laptop, the outside view shown");
        const PageRun page =
            runPage(WebDir + "/tarnik.html", {"layout"}, {"--viewport", "1366x650"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        const Box canvas = box(page.report, "canvas"), outside = box(page.report, "outside"),
                  camera = box(page.report, "camera");
        EXPECT_GE(canvas.right - canvas.left, 400) << page.report;
        EXPECT_EQ(outside.right - outside.left, canvas.right - canvas.left) << page.report;
        EXPECT_EQ(outside.top, canvas.top) << page.report;
        EXPECT_GE(outside.left, canvas.right) << page.report;
        EXPECT_GE(camera.left, outside.right) << page.report;
        EXPECT_LE(canvas.bottom, 650) << page.report;
        EXPECT_LE(outside.bottom, 650) << page.report;
        EXPECT_LE(camera.bottom, 650) << page.report;
        EXPECT_LE(box(page.report, "page").right, 1366) << page.report;
    }
    {
        SCOPED_TRACE("laptop, the outside view hidden");
        const PageRun page = runPage(WebDir + "/tarnik.html", {"outside-switch", "layout"},
                                     {"--viewport", "1366x650"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        const Box canvas = box(page.report, "canvas"), stdoutText = box(page.report, "stdout");
        EXPECT_EQ(canvas.right - canvas.left, 512) << page.report;
        EXPECT_GE(stdoutText.left, canvas.right) << page.report;
        EXPECT_LE(canvas.bottom, 650) << page.report;
        EXPECT_LE(stdoutText.bottom, 650) << page.report;
        EXPECT_LE(box(page.report, "page").bottom, 650) << page.report;
    }
    {
        SCOPED_TRACE("phone");
        const PageRun page =
            runPage(WebDir + "/tarnik.html", {"layout"}, {"--viewport", "390x700", "--scale", "3"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        const Box canvas = box(page.report, "canvas"), stdoutText = box(page.report, "stdout");
        EXPECT_LE(canvas.right, 390) << page.report;
        EXPECT_GE(canvas.right - canvas.left, 340) << page.report;
        EXPECT_GE(stdoutText.top, canvas.bottom) << page.report;
        EXPECT_NEAR(box(page.report, "buffer").right, 3 * (canvas.right - canvas.left), 1)
            << page.report;
        const Box outside = box(page.report, "outside");
        EXPECT_GE(outside.top, canvas.bottom) << page.report;
        EXPECT_EQ(outside.right - outside.left, canvas.right - canvas.left) << page.report;
        EXPECT_LE(box(page.report, "camera").right, 390) << page.report;
        EXPECT_LE(box(page.report, "page").right, 390) << page.report;
    }
    {
        SCOPED_TRACE("phone held sideways");
        const PageRun page = runPage(WebDir + "/tarnik.html", {"layout"},
                                     {"--viewport", "844x390", "--scale", "3", "--touch"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        const Box canvas = box(page.report, "canvas");
        EXPECT_LE(canvas.bottom, 390) << page.report;
        EXPECT_GE(canvas.right - canvas.left, 300) << page.report;
        EXPECT_LE(box(page.report, "status").bottom, 390) << page.report;
        EXPECT_LE(box(page.report, "keypad").bottom, 390) << page.report;
        EXPECT_GE(box(page.report, "keypad").left, canvas.right) << page.report;
        EXPECT_GE(box(page.report, "outside").top, canvas.bottom) << page.report;
        EXPECT_LE(box(page.report, "page").right, 844) << page.report;
    }
    {
        // The controls text wraps instead of hiding its ends.
        SCOPED_TRACE("narrow phone");
        const PageRun page = runPage(WebDir + "/tarnik.html", {"layout"},
                                     {"--viewport", "320x640", "--scale", "2", "--touch"});
        ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
        EXPECT_LE(box(page.report, "stdout").right, 320) << page.report;
        EXPECT_EQ(number(page.report, "stdoutHidden"), 0) << page.report;
        EXPECT_LE(box(page.report, "page").right, 320) << page.report;
    }
}

// The starter's page says what is left to write; the full program's does not.
TEST(PageLayout, StarterPageSaysWhatIsLeftToWrite) {
    ASSERT_EQ(missingPrerequisite("tarnik_start"), "");
    std::ifstream starter(WebDir + "/tarnik_start.html"), full(WebDir + "/tarnik.html");
    std::stringstream starterText, fullText;
    starterText << starter.rdbuf();
    fullText << full.rdbuf();
    EXPECT_NE(starterText.str().find("<p id=\"starter\" >This is the starter"), std::string::npos);
    EXPECT_NE(fullText.str().find("<p id=\"starter\" hidden>"), std::string::npos);
}

// Every failure a user can meet ends with the status saying what happened and what to do
// (and no "Running" after it); the canvas takes no more input.
struct FailureCase {
    const char* name;
    std::vector<std::string> options;  // browse.mjs's fault
    std::vector<std::string> actions;
    const char* status;  // the start of what the status says
    const char* advice;  // and what it tells the user to do
};

const std::vector<FailureCase> FailureCases = {
    {"OpenedAsFile",
     {"--from-file"},
     {},
     "This page was opened as a file",
     "Serve its folder with scripts/web"},
    {"NoWebGL2",
     {"--no-webgl2"},
     {},
     "This browser offers no WebGL 2",
     "turn on hardware acceleration"},
    {"MissingWasm",
     {"--without", "tarnik.wasm"},
     {},
     "The program could not be loaded: tarnik.wasm is missing or damaged",
     "Publish this page with tarnik.js, tarnik.wasm and tarnik.data beside it"},
    {"DamagedWasm",
     {"--damaged", "tarnik.wasm"},
     {},
     "The program could not be loaded: tarnik.wasm is missing or damaged",
     "all from the same build, and reload the page"},
    {"MissingData",
     {"--without", "tarnik.data"},
     {},
     "The program could not be loaded: tarnik.data is missing or damaged",
     "Publish this page"},
    {"MissingScript",
     {"--without", "tarnik.js"},
     {},
     "The program could not be loaded: tarnik.js is missing",
     "Publish this page"},
    // Cut short, the bundle would hand the program broken shader files: it does not start.
    {"DamagedData",
     {"--damaged", "tarnik.data"},
     {},
     "The program could not be loaded: tarnik.data is damaged",
     "all from the same build, and reload the page"},
    // A frame whose sandbox gives the page no origin of its own.
    {"SandboxedFrame",
     {"--frame", "cross-site", "--sandbox", "allow-scripts"},
     {},
     "The program could not be loaded: this page is in a frame without an origin of its own",
     "Add allow-same-origin to the frame's sandbox attribute, or publish the one-file page"},
    // A Content-Security-Policy that allows the scripts but not their WebAssembly, and one
    // that allows no inline script (the page's own does not run).
    {"PolicyBlocksWebAssembly",
     {"--csp", "script-src 'self' 'unsafe-inline'"},
     {},
     "The program could not be loaded: this site's Content-Security-Policy blocks it",
     "'wasm-unsafe-eval'"},
    {"PolicyBlocksInlineScripts",
     {"--csp", "script-src 'self'"},
     {},
     "The program did not start: this page's scripts did not run.",
     "Content-Security-Policy forbids inline scripts"},
    // Until the browser gives a context back (see RestoredContext below).
    {"ContextLost",
     {},
     {"key:f", "lose-context", "key:f"},
     "The browser took the graphics (WebGL) context away",
     "reload the page"},
};

void PrintTo(const FailureCase& param, std::ostream* out) { *out << param.name; }

class PageFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(PageFailure, SaysWhatHappenedAndWhatToDo) {
    const FailureCase& param = GetParam();
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    const PageRun page = runPage(WebDir + "/tarnik.html", param.actions, param.options);
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(ended(page.report)) << page.report;
    const std::string status = field(page.report, "status");
    EXPECT_EQ(status.rfind(param.status, 0), 0u) << status;
    EXPECT_NE(status.find(param.advice), std::string::npos) << status;
    EXPECT_EQ(status.find("Running"), std::string::npos) << status;
}

INSTANTIATE_TEST_SUITE_P(Tarnik, PageFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// With JavaScript turned off the page says so, and nothing about loading.
TEST(PageFailureWithoutJavaScript, SaysThatThePageNeedsJavaScript) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    const PageRun page = runPage(WebDir + "/tarnik.html", {}, {"--no-javascript"});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    const std::string text = field(page.report, "text");
    EXPECT_NE(text.find("This page needs JavaScript, which is turned off in this browser"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Loading"), std::string::npos) << text;
    EXPECT_EQ(text.find("did not start"), std::string::npos) << text;
}

// While the files come, the status counts the WebAssembly's bytes as they arrive (here in
// ten parts, 100 ms apart), and says nothing of Emscripten's own ("Downloading data...").
TEST(PageLoading, StatusFollowsTheDownloads) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    const PageRun page = runPage(WebDir + "/tarnik.html", {}, {"--slow", "tarnik.wasm"});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;
    const size_t statuses = page.report.find("\"statuses\": [");
    ASSERT_NE(statuses, std::string::npos) << page.report;
    const std::string list =
        page.report.substr(statuses, page.report.find(']', statuses) - statuses);
    int counted = 0;
    for (size_t at = list.find("tarnik.wasm "); at != std::string::npos;
         at = list.find("tarnik.wasm ", at + 1))
        ++counted;
    EXPECT_GE(counted, 5) << list;
    EXPECT_EQ(list.find("Downloading"), std::string::npos) << list;
    EXPECT_EQ(field(page.report, "status").rfind("Running: ", 0), 0u) << page.report;
}

// For screen readers: the status is announced as it changes, the canvas has a name and is
// reached with Tab.
TEST(PageLayout, StatusIsAnnouncedAndTheCanvasNamedAndFocusable) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    std::ifstream in(WebDir + "/tarnik.html");
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_NE(page.str().find("<p id=\"status\" role=\"status\" aria-live=\"polite\""),
              std::string::npos);
    EXPECT_NE(page.str().find("<canvas id=\"canvas\" width=\"512\" height=\"512\" tabindex=\"0\" "
                              "role=\"application\"\n        aria-label=\"The program's window"),
              std::string::npos);
}

// ---- The camera panel ---------------------------------------------------------------------
// After the same input, the page's panel shows the camera that the exercise kit's probe
// reports of the desktop program's last frame (tarnik_probe under xdrive): eye, u, v, n,
// row 3 and the view matrix to the four decimals shown, the lengths and dot products as
// computed here from the probe's numbers; and it marks what breaks a camera frame, and only
// that, with the sentence of the rule broken.

// The names of the panel's numbers, as browse.mjs's camera action reports them.
const char* const Axes[] = {"x", "y", "z", "w"};
const char* const Dot = "\xc2\xb7";  // the panel's "·"

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The last frame the probe reported when the desktop program got the actions.
CameraState probedLastFrame(const std::string& probe, const std::vector<std::string>& actions) {
    TempFolder dir;
    const std::string reportPath = dir.path() + "/probe.report";
    std::ofstream(reportPath).close();  // the probe appends to it
    std::vector<std::string> argv = {BuildDir + "/xdrive", "--cwd", BuildDir, "--show-output", "--",
                                     "./" + probe,         "--"};
    argv.insert(argv.end(), actions.begin(), actions.end());
    argv.push_back("key:q");
    Process p(argv, "", {{ProbeReportVariable, reportPath}});
    const int status = p.wait(Timeout);
    if (status != 0)
        throw std::runtime_error(probe + " under xdrive: " + Process::describeStatus(status) +
                                 "\n" + p.stdoutText() + p.stderrText());
    std::ifstream in(reportPath, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<CameraState> frames;
    std::string bad;
    if (!probeFrames(text, frames, bad) || frames.empty() || !frames.back().haveView)
        throw std::runtime_error("no frame with a view in " + probe + "'s report: " + bad + "\n" +
                                 text);
    return frames.back();
}

// Expects the panel of the page's run to show `expected`'s numbers, with their lengths and
// dot products.
void expectPanelShows(const std::string& report, const CameraState& expected) {
    // Shown to four decimals; the browser's sines and cosines may differ from the desktop's
    // in the last bit of a float.
    const double shownTo = 0.5e-4 + 1e-5;
    const auto shown = [&](const std::string& name) {
        const std::string text = field(report, name);
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        return end != text.c_str() && *end == '\0' ? value : std::nan("");
    };
    const auto expectNumber = [&](const std::string& name, double value) {
        EXPECT_NEAR(shown(name), value, shownTo)
            << name << " on the panel: \"" << field(report, name) << "\"";
    };
    const std::array<double, 4>& eye = expected.eye;
    for (int i = 0; i < 4; ++i)
        expectNumber(std::string("eye.") + Axes[i], eye[i]);
    const char* const rows[] = {"u", "v", "n", "row3"};
    const auto entry = [&](int row, int column) { return expected.rotation[4 * row + column]; };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expectNumber(std::string(rows[row]) + "." + Axes[column], entry(row, column));
    const auto dot = [&](int a, int b) {
        return entry(a, 0) * entry(b, 0) + entry(a, 1) * entry(b, 1) + entry(a, 2) * entry(b, 2);
    };
    for (int row = 0; row < 3; ++row)
        expectNumber(std::string(rows[row]) + ".length", std::sqrt(dot(row, row)));
    expectNumber(std::string("u") + Dot + "v", dot(0, 1));
    expectNumber(std::string("u") + Dot + "n", dot(0, 2));
    expectNumber(std::string("v") + Dot + "n", dot(1, 2));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expectNumber("view." + std::to_string(row) + "." + std::to_string(column),
                         expected.view[4 * row + column]);
}

struct CameraPanelCase {
    const char* name;
    const char* page;   // the page's program
    const char* probe;  // its probe build on the desktop
    std::vector<std::string> actions;
    const char* marked;               // the names of the marked numbers, in the panel's order
    std::vector<std::string> faults;  // the sentences under them
};

const std::vector<CameraPanelCase> CameraPanelCases = {
    // Every kind of input that moves the camera, with both tumble points: a camera frame
    // all along, nothing marked.
    {"KeysAndDrags",
     "tarnik",
     "tarnik_probe",
     {"key:Up*3", "key:Right*2", "key:Insert", "drag:left:40:-20", "key:t", "drag:left:-30:15",
      "key:Home*4", "drag:right:20:10", "drag:middle:0:25", "key:Prior*2", "key:End"},
     "",
     {}},
    // The starter as handed out: its frame is one, but its view is the marker's, not the
    // camera's, whatever the keys.
    {"StarterAsHandedOut",
     "tarnik_start",
     "tarnik_start_probe",
     {"key:Up*2", "key:f*2", "drag:left:30:0"},
     "view.1.3",
     {"The view's translation is not \xe2\x88\x92R\xc2\xb7"
      "eye (0.0000, -20.0000, -30.0000): the world "
      "is not seen from eye."}},
};

void PrintTo(const CameraPanelCase& param, std::ostream* out) { *out << param.name; }

class CameraPanel : public testing::TestWithParam<CameraPanelCase> {};

TEST_P(CameraPanel, ShowsTheProbesNumbersAndMarksOnlyWhatBreaksAFrame) {
    const CameraPanelCase& param = GetParam();
    ASSERT_EQ(missingPrerequisite(param.page), "");
    const CameraState expected = probedLastFrame(param.probe, param.actions);
    std::vector<std::string> actions = param.actions;
    actions.push_back("camera");
    const PageRun page = runPage(WebDir + "/" + param.page + ".html", actions);
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;
    expectPanelShows(page.report, expected);
    EXPECT_EQ(field(page.report, "cameraMarked"), param.marked) << page.report;
    EXPECT_EQ(splitLines(field(page.report, "cameraFaults")), param.faults) << page.report;
}

INSTANTIATE_TEST_SUITE_P(Programs, CameraPanel, testing::ValuesIn(CameraPanelCases),
                         [](const testing::TestParamInfo<CameraPanelCase>& info) {
                             return std::string(info.param.name);
                         });

// A starter whose calcUVN forgets to normalise u (tests/web/CMakeLists.txt makes it): u and
// v are 0.8944 long, and the panel says so beside the numbers computed here by hand.
TEST(CameraPanelBrokenFrame, MarksAnAxisNotOfUnitLengthAndSaysWhichRule) {
    const std::string pagePath = WebDir + "/test-pages/tarnik_short_u.html";
    ASSERT_TRUE(fs::exists(pagePath))
        << pagePath << " is missing: build the pages with scripts/web --build";
    const PageRun page = runPage(pagePath, {"key:f", "camera"});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    // n = (0, 0.5, 1) / |(0, 0.5, 1)|, u = (0, 1, 0) x n, v = n x u; the marker's view.
    const double s = 1 / std::sqrt(1.25);
    CameraState expected;
    expected.eye = {0, 20, 30, 1};
    expected.rotation = {s, 0, 0, 0, 0, s * s, -0.5 * s * s, 0, 0, 0.5 * s, s, 0, 0, 0, 0, 1};
    expected.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -30, 0, 0, 0, 1};
    expectPanelShows(page.report, expected);
    EXPECT_EQ(field(page.report, "cameraMarked"), "u.length v.length view.1.3 view.2.3")
        << page.report;
    const std::vector<std::string> faults = {
        "u is not unit length: its length is 0.8944, not 1.",
        "v is not unit length: its length is 0.8944, not 1.",
        "The view's translation is not \xe2\x88\x92R\xc2\xb7"
        "eye (0.0000, -4.0000, -35.7771): the world is "
        "not seen from eye.",
    };
    EXPECT_EQ(splitLines(field(page.report, "cameraFaults")), faults) << page.report;
}

// ---- The outside view ---------------------------------------------------------------------
// The outside view's canvas beside the program's: it follows every frame of the program,
// shows its camera (the eye's yellow cube), and its own drags, wheel and keys move its
// camera alone: the program's canvas and camera stay exactly as they were, even for a key
// the program would turn at. r gives the start view for the camera shown, as a page that
// had the same input and then r shows it.

// The pixels of `a` that are not the same in `b`.
int differentPixels(const Image& a, const Image& b) {
    int different = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            different += a.at(x, y) == b.at(x, y) ? 0 : 1;
    return different;
}

int yellowPixels(const Image& image) {
    int yellow = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Pixel p = image.at(x, y);
            yellow += p.r > 200 && p.g > 200 && p.b < 60 ? 1 : 0;
        }
    return yellow;
}

TEST(OutsideView, FollowsTheProgramAndItsOwnInputLeavesTheProgramAlone) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    TempFolder dir;
    const auto png = [&](const std::string& name) { return dir.path() + "/" + name + ".png"; };
    const std::vector<std::string> programInput = {"key:Up*3", "key:End*5"};
    std::vector<std::string> actions = {"view-shot:" + png("start")};
    actions.insert(actions.end(), programInput.begin(), programInput.end());
    for (const std::string& action :
         {"shot:" + png("program"), "view-shot:" + png("moved"),
          std::string("view-drag:left:80:30"), "view-shot:" + png("orbited"),
          std::string("view-drag:middle:0:40"), std::string("view-wheel:2"),
          std::string("view-key:Up"), std::string("view-key:Home"), "view-shot:" + png("zoomed"),
          std::string("view-key:r"), "view-shot:" + png("reset"), "shot:" + png("program-after"),
          std::string("camera")})
        actions.push_back(action);
    const PageRun page = runPage(WebDir + "/tarnik.html", actions);
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;

    const Image start = Image::readPng(png("start")), moved = Image::readPng(png("moved")),
                orbited = Image::readPng(png("orbited")), zoomed = Image::readPng(png("zoomed")),
                reset = Image::readPng(png("reset"));
    EXPECT_EQ(start.width, 512);
    EXPECT_GT(yellowPixels(start), 20) << "no eye in the outside view";
    EXPECT_GT(differentPixels(start, moved), 500) << "the outside view did not follow the camera";
    EXPECT_GT(differentPixels(moved, orbited), 5000) << "the left drag turned nothing";
    EXPECT_GT(differentPixels(orbited, zoomed), 5000)
        << "the middle drag and the wheel zoomed nothing";

    // The program's picture and camera: as the program's own input left them.
    EXPECT_TRUE(Image::readPng(png("program")) == Image::readPng(png("program-after")))
        << "the outside view's input changed the program's canvas";
    expectPanelShows(page.report, probedLastFrame("tarnik_probe", programInput));

    // r: the start view for this camera, as in a page that had the program's input and r.
    std::vector<std::string> again = programInput;
    again.push_back("view-key:r");
    again.push_back("view-shot:" + png("reset-again"));
    const PageRun second = runPage(WebDir + "/tarnik.html", again);
    ASSERT_EQ(second.status, 0) << second.report << second.diagnostics;
    EXPECT_EQ(differentPixels(reset, Image::readPng(png("reset-again"))), 0);
    EXPECT_GT(differentPixels(zoomed, reset), 5000);
}

// The switch hides the outside view (it takes no room then) and shows it again, drawn at
// once with the camera the program has now, as a page that never hid it shows it; the
// program's canvas is the same either way.
TEST(OutsideView, SwitchHidesItAndShowsItAgainAsItWouldBe) {
    ASSERT_EQ(missingPrerequisite("tarnik"), "");
    TempFolder dir;
    const auto png = [&](const std::string& name) { return dir.path() + "/" + name + ".png"; };
    const PageRun page =
        runPage(WebDir + "/tarnik.html", {"outside-switch", "layout", "key:Right*4",
                                          "shot:" + png("hidden"), "outside-switch", "layout",
                                          "view-shot:" + png("shown"), "shot:" + png("program")});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    const size_t hiddenLayout = page.report.find("\"outside\": {", page.report.find("\"layouts\""));
    const size_t shownLayout = page.report.find("\"outside\": {", hiddenLayout + 1);
    ASSERT_NE(shownLayout, std::string::npos) << page.report;
    EXPECT_EQ(number(page.report, "right", hiddenLayout), 0)
        << "the hidden outside view takes room";
    EXPECT_GT(number(page.report, "right", shownLayout), 0) << page.report;

    const PageRun direct =
        runPage(WebDir + "/tarnik.html",
                {"key:Right*4", "view-shot:" + png("direct"), "shot:" + png("direct-program")});
    ASSERT_EQ(direct.status, 0) << direct.report << direct.diagnostics;
    EXPECT_EQ(differentPixels(Image::readPng(png("shown")), Image::readPng(png("direct"))), 0);
    const Image program = Image::readPng(png("direct-program"));
    EXPECT_TRUE(Image::readPng(png("hidden")) == program);
    EXPECT_TRUE(Image::readPng(png("program")) == program);
}

// A context the browser takes away and gives back: the program makes its shaders and
// shapes anew in the new one and draws on with the camera and the car where they were.
// Keys pressed while the context is gone reach nothing (the dimmed page takes no input),
// so the canvas is the desktop window after the other keys and drags. The status says
// that the program runs again and why; the controls text is not printed again.
struct RestoredContextCase {
    const char* program;
    const char* name;
    std::vector<std::string> pageActions;
    std::vector<std::string> desktopActions;
};

const std::vector<RestoredContextCase> RestoredContextCases = {
    {"tarnik",
     "KeysAndDrags",
     {"key:f*6", "key:Up*5", "lose-context", "key:f*3", "restore-context", "key:f*6",
      "drag:left:60:-30"},
     {"key:f*12", "key:Up*5", "drag:left:60:-30"}},
    // The tumble point and the drag anchor are the program's, not the context's.
    {"tarnik",
     "TumblePointAndPan",
     {"key:t", "drag:left:40:10", "lose-context", "restore-context", "drag:left:60:-30",
      "drag:right:40:20"},
     {"key:t", "drag:left:40:10", "drag:left:60:-30", "drag:right:40:20"}},
    {"tarnik_start",
     "LostTwice",
     {"key:f*4", "lose-context", "restore-context", "key:f*4", "lose-context", "key:b",
      "restore-context", "key:f*4"},
     {"key:f*12"}},
};

void PrintTo(const RestoredContextCase& param, std::ostream* out) {
    *out << param.program << ":";
    for (const std::string& action : param.pageActions)
        *out << " " << action;
}

class RestoredContext : public testing::TestWithParam<RestoredContextCase> {};

TEST_P(RestoredContext, ProgramDrawsOnWhereItWas) {
    const RestoredContextCase& param = GetParam();
    PageRun page;
    expectSamePicture(param.program, param.name, param.desktopActions, param.pageActions, &page);
    EXPECT_FALSE(ended(page.report)) << page.report;
    const std::string status = field(page.report, "status");
    EXPECT_EQ(status.rfind("Running again: the browser took the graphics (WebGL) context away "
                           "and gave it back",
                           0),
              0u)
        << status;
    EXPECT_EQ(field(page.report, "stdout"), controlsText());
    EXPECT_EQ(field(page.report, "stderr"), "");
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RestoredContext, testing::ValuesIn(RestoredContextCases),
                         [](const testing::TestParamInfo<RestoredContextCase>& info) {
                             return std::string(info.param.program) + "_" + info.param.name;
                         });

// A page whose fragment shader does not compile shows the shader loader's message (the
// browser's compiler log below it) and that the program ended with status 1; the
// controls text never comes.
TEST(BrokenShaderPage, ShowsTheLoadersMessageAndTheEnd) {
    ASSERT_EQ(missingPrerequisite("test-pages/tarnik_broken_shader"), "");
    const PageRun page = runPage(WebDir + "/test-pages/tarnik_broken_shader.html", {});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    const std::string stderrText = field(page.report, "stderr");
    EXPECT_EQ(stderrText.rfind("fragment.glsl failed to compile:\n", 0), 0u) << stderrText;
    // The log names the line of the shader file itself, and the undeclared name.
    EXPECT_NE(stderrText.find("0:9:"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("shade"), std::string::npos) << stderrText;
    EXPECT_EQ(field(page.report, "stdout"), "");
    EXPECT_TRUE(ended(page.report)) << page.report;
    EXPECT_NE(field(page.report, "status").find("ended (exit status 1)"), std::string::npos)
        << page.report;
    EXPECT_TRUE(noErrors(page.report)) << page.report;
}

// A student's hand-out carries the web build: its scripts/web builds the starter (the only
// program a hand-out has) as a page of its own, from the hand-out's files alone, and the
// page runs.
TEST(HandoutPage, HandoutBuildsTheStarterAsAPageThatRuns) {
    ASSERT_EQ(missingPrerequisite("tarnik_start"), "");
    TempFolder dir;
    const std::string handout = dir.path() + "/handout";
    {
        Process make({SourceDir + "/scripts/handout", "--build-dir", BuildDir, handout});
        ASSERT_EQ(make.wait(Timeout), 0) << make.stderrText();
    }
    Process build({handout + "/scripts/web", "--build"}, handout);
    ASSERT_EQ(build.wait(300), 0) << build.stdoutText() << build.stderrText();
    EXPECT_EQ(build.stdoutText(), "web: built tarnik_start.html in build-web/\n");
    EXPECT_FALSE(fs::exists(handout + "/build-web/tarnik.html"));
    // Nothing of the build refers to this source tree.
    const std::string cache = [&] {
        std::ifstream in(handout + "/build-web/CMakeCache.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    EXPECT_EQ(cache.find(SourceDir + "/"), std::string::npos);

    const PageRun page = runPage(handout + "/build-web/tarnik_start.html", {"key:f"});
    ASSERT_EQ(page.status, 0) << page.report << page.diagnostics;
    EXPECT_TRUE(noErrors(page.report)) << page.report;
    EXPECT_EQ(field(page.report, "stdout"), controlsText());
}

}  // namespace
