// The programs built for Windows (tarnik.exe and tarnik_start.exe in the folder that
// scripts/windows makes, with their DLLs and shaders) under Wine, on a virtual X server,
// against the Linux programs of this build with the same input.
//
// Wine runs the Windows programs' own code, with their freeglut, GLEW and C++ runtime as
// built for Windows; only Windows' own DLLs (the C runtime msvcrt, opengl32, user32, ...)
// are Wine's, and its opengl32 draws with the same Mesa as the Linux programs. So the
// pictures are compared as the browser tests compare theirs (SameInputPictures.h), though
// here none is expected to differ.
//
// Every test runs the programs straight from that folder, with no search path set, so a
// DLL missing from it makes every test fail. The tests share one Wine prefix, made by the
// test Windows.wine_prefix, and take turns with it (a RESOURCE_LOCK): the Wine programs of
// one prefix share one Wine server, whose desktop is on the X display of the first, and
// programs on other displays meanwhile get no keys.
#include "Controls.h"
#include "Image.h"
#include "Process.h"
#include "SameInputPictures.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string WindowsDir = TARNIK_WINDOWS_DIR;  // tarnik.exe, tarnik_start.exe, ...
const std::string BuildDir = TARNIK_BUILD_DIR;      // the Linux programs and xdrive
const std::string Wine = TARNIK_WINE;
const std::string WineServer = TARNIK_WINESERVER;
const std::string TestShaders = TARNIK_GPU_TEST_SHADERS;  // tests/gpu/shaders
const double Timeout = 120;                               // seconds for one program run

// The environment of every Wine command: the shared prefix, and none of Wine's own
// diagnostics (its notes on what it has not implemented) among the program's output.
const Process::Environment WineEnvironment = {{"WINEPREFIX", TARNIK_WINE_PREFIX},
                                              {"WINEDEBUG", "-all"}};

// Ends the prefix's Wine server and whatever runs with it, and waits for that. Before a
// program starts, so that no server left from the test before (a Wine server lingers a
// few seconds after its last program) ties the new program to that test's display, which
// is gone; and after the test, so that nothing of it stays behind.
void endWine() {
    Process({WineServer, "-k"}, "", WineEnvironment).wait(Timeout);
    Process({WineServer, "-w"}, "", WineEnvironment).wait(Timeout);
}

class WineSession {
public:
    WineSession() { endWine(); }
    ~WineSession() { endWine(); }
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;
};

// What is missing for the Windows tests, or "" when everything is there.
std::string missingPrerequisite() {
    for (const char* file : {"tarnik.exe", "tarnik_start.exe", "vertex.glsl", "fragment.glsl"})
        if (!fs::exists(WindowsDir + "/" + file))
            return WindowsDir + "/" + file + " is missing: build it with scripts/windows";
    return "";
}

// Text as a Windows program writes it to a file: every line ending in "\r\n".
std::string windowsLines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The lines of a Windows program's output, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : linesOf(text))
        if (l == line)
            return true;
    return false;
}

// One run of a program under xdrive: xdrive's exit status (0 when every action worked and
// the program exited with 0 or still ran), and what the program wrote (xdrive's own
// messages too, on standard error, when something failed).
struct DriveRun {
    int status = -1;
    std::string out;
    std::string err;
};

DriveRun drive(std::vector<std::string> argv, const std::vector<std::string>& actions,
               const Process::Environment& env = {}) {
    argv.push_back("--");
    argv.insert(argv.end(), actions.begin(), actions.end());
    Process p(argv, "", env);
    DriveRun run;
    run.status = p.wait(Timeout);
    run.out = p.stdoutText();
    run.err = p.stderrText();
    return run;
}

// The Linux program `program` of this build, and the Windows one, NAME.exe in WindowsDir,
// started by Wine.
DriveRun runLinux(const std::string& program, const std::vector<std::string>& actions) {
    return drive(
        {BuildDir + "/xdrive", "--cwd", BuildDir, "--quiet", "--show-output", "--", "./" + program},
        actions);
}

DriveRun runWindows(const std::string& program, const std::vector<std::string>& actions) {
    WineSession wine;
    return drive({BuildDir + "/xdrive", "--cwd", WindowsDir, "--quiet", "--show-output", "--", Wine,
                  program + ".exe"},
                 actions, WineEnvironment);
}

// ---------------------------------------------------------------------------------------
// The controls, and the quit keys.
// ---------------------------------------------------------------------------------------
struct QuitCase {
    const char* program;
    const char* key;
};

void PrintTo(const QuitCase& c, std::ostream* out) { *out << c.program << ".exe, " << c.key; }

class WindowsStartAndQuit : public testing::TestWithParam<QuitCase> {};

// The program opens its window, prints the controls text exactly (with Windows' line
// ends, as its C runtime writes text), draws, and a quit key ends it with status 0.
TEST_P(WindowsStartAndQuit, PrintsTheControlsAndQuitsWithStatus0) {
    ASSERT_EQ(missingPrerequisite(), "");
    const QuitCase& c = GetParam();
    const DriveRun run = runWindows(c.program, {"key:f", std::string("key:") + c.key});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, windowsLines(controlsText()));
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsStartAndQuit,
                         testing::Values(QuitCase{"tarnik", "q"}, QuitCase{"tarnik", "Q"},
                                         QuitCase{"tarnik", "Escape"},
                                         QuitCase{"tarnik_start", "q"}),
                         [](const testing::TestParamInfo<QuitCase>& info) {
                             return std::string(info.param.program) + "_" + info.param.key;
                         });

// ---------------------------------------------------------------------------------------
// The same input to the Windows and the Linux program gives the same picture.
// ---------------------------------------------------------------------------------------
struct PictureParam {
    const char* program;
    InputCase input;
};

void PrintTo(const PictureParam& param, std::ostream* out) {
    *out << param.program << ":";
    for (const std::string& action : param.input.actions)
        *out << " " << action;
}

class WindowsSameInputSamePicture : public testing::TestWithParam<PictureParam> {};

TEST_P(WindowsSameInputSamePicture, WindowsWindowMatchesLinuxWindow) {
    ASSERT_EQ(missingPrerequisite(), "");
    const PictureParam& param = GetParam();
    TempFolder dir;
    const std::string linuxPng = dir / "linux.png";
    const std::string windowsPng = dir / "windows.png";

    std::vector<std::string> actions = param.input.actions;
    // Under Wine a button's release can draw one frame more, late on a busy machine, which
    // a following key's wait may take for its own; Page Down, which leaves everything as it
    // is, draws after every input before it, so the picture is taken after all of them.
    actions.push_back("key:Next");
    actions.push_back("shot:" + linuxPng);
    const DriveRun onLinuxRun = runLinux(param.program, actions);
    ASSERT_EQ(onLinuxRun.status, 0) << onLinuxRun.err;
    actions.back() = "shot:" + windowsPng;
    const DriveRun onWindowsRun = runWindows(param.program, actions);
    ASSERT_EQ(onWindowsRun.status, 0) << onWindowsRun.err;

    const Image onLinux = Image::readPng(linuxPng);
    const Image onWindows = Image::readPng(windowsPng);
    ASSERT_EQ(onWindows.width, 512);
    ASSERT_EQ(onWindows.height, 512);
    ASSERT_EQ(onLinux.width, 512);
    ASSERT_EQ(onLinux.height, 512);

    const Difference d = compare(onLinux, onWindows);
    std::cout << param.program << " " << param.input.name << ": "
              << onLinux.countDifferent(onWindows) << " pixels differ at all, " << d.plain
              << " by more than " << ChannelTolerance << ", " << d.shifted << " of them ("
              << d.share() * 100 << " %) beyond a one-pixel shift\n";
    testing::Test::RecordProperty("different_pixels", d.plain);
    testing::Test::RecordProperty("different_pixels_beyond_shift", d.shifted);
    if (d.share() > MaxDifferentShare) {
        const std::string keep =
            (fs::temp_directory_path() /
             (std::string("tarnik-windows-") + param.program + "-" + param.input.name))
                .string();
        fs::create_directories(keep);
        fs::copy_file(linuxPng, keep + "/linux.png", fs::copy_options::overwrite_existing);
        fs::copy_file(windowsPng, keep + "/windows.png", fs::copy_options::overwrite_existing);
        ADD_FAILURE() << d.shifted << " pixels (" << d.share() * 100 << " %) differ by more than "
                      << ChannelTolerance << " from their neighbourhood; at most "
                      << MaxDifferentShare * 100 << " % may. Both pictures are in " << keep;
    }
}

// tarnik gets every case. tarnik_start, whose keys and drags reach the same callbacks but
// whose camera functions are empty, gets one case of each kind: the car's keys, a camera
// key, each drag, and the reset.
const char* const StarterCases[] = {
    "Start",      "FAndB",          "Up", "Home", "LeftDragAboutOrigin", "RightDrag",
    "MiddleDrag", "ResetAfterMoves"};

std::vector<PictureParam> pictureParams() {
    std::vector<PictureParam> params;
    for (const InputCase& input : InputCases)
        params.push_back({"tarnik", input});
    for (const InputCase& input : InputCases)
        for (const char* name : StarterCases)
            if (std::string(input.name) == name)
                params.push_back({"tarnik_start", input});
    return params;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, WindowsSameInputSamePicture,
                         testing::ValuesIn(pictureParams()),
                         [](const testing::TestParamInfo<PictureParam>& info) {
                             return std::string(info.param.program) + "_" + info.param.input.name;
                         });

// ---------------------------------------------------------------------------------------
// Shader files that cannot be read or compiled, and a display without the core profile:
// the Windows programs end with status 1 and say why, before printing any controls.
// ---------------------------------------------------------------------------------------
struct FailureCase {
    const char* name;
    const char* vertex;    // the working directory's vertex.glsl: a file, "folder" or none
    const char* fragment;  // and its fragment.glsl
    const char* line;      // the line standard error must have
    const char* absent;    // text it must not have; "" for none
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

const std::vector<FailureCase> FailureCases = {
    // The vertex shader is read first; the program ends before it looks for the other.
    {"NoVertexShader", nullptr, "fragment.glsl", "Failed to read vertex.glsl", "fragment.glsl"},
    {"NoFragmentShader", "vertex.glsl", nullptr, "Failed to read fragment.glsl", ""},
    {"BothMissing", nullptr, nullptr, "Failed to read vertex.glsl", "fragment.glsl"},
    // A folder opens on no system as a file to read.
    {"VertexShaderIsAFolder", "folder", "fragment.glsl", "Failed to read vertex.glsl", ""},
    {"FragmentShaderDoesNotCompile", "vertex.glsl", "undeclared.frag.glsl",
     "fragment.glsl failed to compile:", "Failed to read"},
};

class WindowsFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(WindowsFailure, ShaderFileEndsTheProgramWithStatus1) {
    ASSERT_EQ(missingPrerequisite(), "");
    const FailureCase& c = GetParam();
    TempFolder dir;
    auto place = [&](const char* what, const std::string& name) {
        if (what == nullptr)
            return;
        if (std::string(what) == "folder")
            fs::create_directory(dir / name);
        else if (std::string(what) == name)
            fs::copy_file(WindowsDir + "/" + name, dir / name);
        else
            fs::copy_file(TestShaders + "/" + what, dir / name);
    };
    place(c.vertex, "vertex.glsl");
    place(c.fragment, "fragment.glsl");

    VirtualDisplay display;
    WineSession wine;
    // Started from the scratch folder: the shaders are read from the working directory,
    // the DLLs found beside the program.
    Process program({Wine, WindowsDir + "/tarnik.exe"}, dir.path(), WineEnvironment);
    const int status = program.wait(Timeout);
    if (status == -1)
        program.kill();
    EXPECT_EQ(status, 1) << program.stderrText();
    EXPECT_EQ(program.stdoutText(), "");
    const std::string err = program.stderrText();
    EXPECT_TRUE(hasLine(err, c.line)) << err;
    if (*c.absent) {
        EXPECT_EQ(err.find(c.absent), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(ShaderFiles, WindowsFailure, testing::ValuesIn(FailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Mesa with MESA_GL_VERSION_OVERRIDE=3.1 plays a display without the 3.2 core profile
// (see tests/gpu/CoreContextDisplayTest.cpp). On Windows there is no X error to catch:
// freeglut reports the refused context itself, in one line, and ends with status 1.
TEST(WindowsCoreContext, RefusedContextGivesFreeglutsLineAndStatus1) {
    ASSERT_EQ(missingPrerequisite(), "");
    VirtualDisplay display;
    WineSession wine;
    Process::Environment env = WineEnvironment;
    env.push_back({"MESA_GL_VERSION_OVERRIDE", "3.1"});
    Process program({Wine, "tarnik.exe"}, WindowsDir, env);
    const int status = program.wait(Timeout);
    if (status == -1)
        program.kill();
    EXPECT_EQ(status, 1) << program.stderrText();
    EXPECT_EQ(program.stdoutText(), "");
    bool reported = false;
    for (const std::string& line : linesOf(program.stderrText()))
        reported =
            reported || line.find("Unable to create OpenGL 3.2 context") != std::string::npos;
    EXPECT_TRUE(reported) << program.stderrText();
}

}  // namespace
