// The browser pages of both programs (build-web/, from scripts/web --build) in real
// headless Chromium, driven by browse.mjs, against the desktop programs under a virtual X
// server, driven by xdrive, with the same input.
//
// Pictures. The page's canvas and the desktop window are each drawn by a software
// rasteriser (Chromium's SwiftShader, Mesa's llvmpipe). The two agree inside surfaces but
// may round an edge, a line or a depth tie differently, so pixels along edges and lines
// differ, by up to a whole channel (a black outline pixel on one side, the face colour on
// the other), mostly by one pixel's place. So a pixel counts as different only when no
// pixel at its place or next to it (3 x 3) in the other picture is within ChannelTolerance
// of it, and a picture matches when at most MaxDifferentShare of its pixels differ.
// Measured on the cases below: 42 to 264 such pixels for tarnik (30 for tarnik_start),
// where 44 to 742 differ at their own place. A real difference moves whole shapes: one f
// press too few gives about 1000 (0.38 %); a drag that lags one motion event behind (the
// browser's GLUT hands its motion callback the position of the previous event, which
// app/Platform.h undoes) gives 1700 to 4800.
#include "Controls.h"
#include "Image.h"
#include "Process.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string WebDir = TARNIK_WEB_DIR;      // the pages
const std::string BuildDir = TARNIK_BUILD_DIR;  // the desktop programs and xdrive
const std::string Driver = TARNIK_WEB_DRIVER;   // browse.mjs
const std::string Node = TARNIK_NODE;
const std::string SourceDir = TARNIK_SOURCE_DIR;

const int ChannelTolerance = 24;
const double MaxDifferentShare = 0.0015;  // 0.15 %: 393 of the 262144 pixels
const double Timeout = 120;               // seconds for one program run, page or window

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

int channelDifference(Pixel p, Pixel q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

// Pixels of `a` that no pixel of `b` at the same place or next to it (3 x 3) matches.
int unmatched(const Image& a, const Image& b) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool matched = false;
            for (int ny = std::max(0, y - 1); ny <= std::min(b.height - 1, y + 1) && !matched; ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(b.width - 1, x + 1) && !matched;
                     ++nx)
                    matched = channelDifference(a.at(x, y), b.at(nx, ny)) <= ChannelTolerance;
            count += matched ? 0 : 1;
        }
    return count;
}

struct Difference {
    int plain = 0;    // pixels with a channel differing by more than the tolerance
    int shifted = 0;  // of those, pixels that are no one-pixel shift either (see above)
    double share() const { return shifted / double(512 * 512); }
};

Difference compare(const Image& a, const Image& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            d.plain += channelDifference(a.at(x, y), b.at(x, y)) > ChannelTolerance ? 1 : 0;
    d.shifted = std::max(unmatched(a, b), unmatched(b, a));
    return d;
}

// ---------------------------------------------------------------------------------------
// The same input to the page and to the desktop program gives the same picture.
// ---------------------------------------------------------------------------------------
struct InputCase {
    const char* name;
    std::vector<std::string> actions;
};

const std::vector<InputCase> InputCases = {
    {"Start", {}},
    {"TwelveF", {"key:f*12"}},
    {"FAndB", {"key:f*12", "key:b*5"}},
    {"Up", {"key:Up*10"}},
    {"Down", {"key:Down*10"}},
    {"Left", {"key:Left*10"}},
    {"Right", {"key:Right*10"}},
    {"Insert", {"key:Insert*10"}},
    {"PageUp", {"key:Prior*10"}},
    {"Home", {"key:Home*10"}},
    {"End", {"key:End*10"}},
    {"LeftDragAboutOrigin", {"drag:left:60:-30"}},
    {"LeftDragAboutMarker", {"key:t", "drag:left:60:-30"}},
    {"RightDrag", {"drag:right:40:20"}},
    {"MiddleDrag", {"drag:middle:30:10"}},
    {"ResetAfterMoves",
     {"key:f*5", "key:Up*5", "key:t", "drag:left:40:10", "drag:right:20:20", "drag:middle:10:10",
      "key:r"}},
    // After r the tumble point is the origin again and the drag anchor is reset.
    {"ResetThenDrag", {"key:t", "drag:left:40:0", "key:r", "drag:left:60:0"}},
};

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
    // The program's own context is the only one: the page's WebGL 2 check makes none.
    EXPECT_NE(page.report.find("\"webglContexts\": 1\n"), std::string::npos) << page.report;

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
// spread zoom as the middle one moved up by as much, and the key pad's buttons send their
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
         {"key:t", "drag:left:40:10", "drag:right:40:20", "drag:middle:0:-30"}},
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
// window 1366 x 650 inside its bars), all of it above the fold; under the canvas on a
// phone 390 pixels wide, the canvas as wide as the screen lets it be, drawn at the
// screen's resolution, and nothing wider than the screen.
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
        SCOPED_TRACE("laptop");
        const PageRun page =
            runPage(WebDir + "/tarnik.html", {"layout"}, {"--viewport", "1366x650"});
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
        EXPECT_LE(box(page.report, "page").right, 390) << page.report;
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
