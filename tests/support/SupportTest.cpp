// Tests of the test support itself: PNG files, child processes, private X servers, and
// that frame counting and trace parsing agree with what the program really did.
#include "GlTrace.h"
#include "Image.h"
#include "MesaErrors.h"
#include "Process.h"
#include "ProgramWindow.h"
#include "TarnikApp.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"
#include "XSession.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>  // after GoogleTest: Xlib defines macros such as None

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tarnik-support-" + std::to_string(getpid()) +
           "-" + name;
}

}  // namespace

// Mesa's report of a GL error is known in the words of each release, and nothing else
// Mesa or the loader writes passes for one.
TEST(MesaErrors, KnowsTheReportOfEachReleaseAndNothingElse) {
    struct Row {
        const char* line;
        bool report;  // of GL_INVALID_VALUE in glEnableVertexAttribArray
    };
    const Row rows[] = {
        {"Mesa: User error: GL_INVALID_VALUE in glEnableVertexAttribArray(index)", true},  // 22
        {"Mesa: error: GL_INVALID_VALUE in glEnableVertexAttribArray(index)", true},       // 25
        {"Mesa: error: GL_INVALID_OPERATION in glDrawArrays(no VAO bound)", false},
        {"Mesa: warning: GL_INVALID_VALUE in glEnableVertexAttribArray", false},
        {"MESA-LOADER: failed to open swrast: GL_INVALID_VALUE in glEnableVertexAttribArray",
         false},
        {"the shader's log: error: GL_INVALID_VALUE in glEnableVertexAttribArray", false},
    };
    for (const Row& row : rows) {
        const std::string text = std::string("before\n") + row.line + "\nafter\n";
        EXPECT_EQ(mesaReported(text, "GL_INVALID_VALUE", "glEnableVertexAttribArray"), row.report)
            << row.line;
    }
    EXPECT_EQ(mesaGlErrors(std::string(rows[2].line) + "\n" + rows[3].line + "\n" + rows[1].line),
              (std::vector<std::string>{rows[2].line, rows[1].line}));
    EXPECT_EQ(mesaGlErrors(""), std::vector<std::string>{});
}

// Odd sizes catch row-stride mistakes; the pattern gives every byte value.
TEST(Image, PngRoundTripKeepsEveryPixelExactly) {
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {257, 5}, {512, 512}}) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.set(x, y, {uint8_t(x), uint8_t(y * 7), uint8_t(x * y + 13)});
        const std::string path = tempPath("roundtrip.png");
        image.writePng(path);
        const Image back = Image::readPng(path);
        std::remove(path.c_str());
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_TRUE(back.rgb == image.rgb) << w << "x" << h;
        EXPECT_EQ(back.at(w - 1, h - 1), image.at(w - 1, h - 1));
    }
}

// A picture goes only where a picture belongs: to a free name, or over a regular file,
// which it replaces whole. Whatever else is there (a FIFO, a link, a device, a folder) is
// refused with a line naming it and stays as it was; no temporary file is left beside it.
TEST(Image, WritesOnlyToAFreeNameOrOverARegularFile) {
    TempFolder dir;
    {
        std::ofstream target(dir / "target");
        target << "the link's target";
    }
    struct Case {
        std::string name;                             // in dir
        std::function<int(const std::string&)> make;  // what is there first; 0 when made
        std::string refusal;                          // "" when the picture is written
    };
    const auto nothing = [](const std::string&) { return 0; };
    const auto text = [](const std::string& path) {
        std::ofstream(path) << "an older file";
        return 0;
    };
    const Case cases[] = {
        {"free.png", nothing, ""},
        {"regular.png", text, ""},
        {std::string(248, 'a') + ".png", text, ""},  // a temporary name must still fit
        {"fifo.png", [](const std::string& p) { return mkfifo(p.c_str(), 0644); },
         "is a FIFO (named pipe)"},
        {"link.png",
         [&](const std::string& p) { return symlink((dir / "target").c_str(), p.c_str()); },
         "is a symbolic link"},
        {"stdout.png", [](const std::string& p) { return symlink("/proc/self/fd/1", p.c_str()); },
         "is a symbolic link"},
        {"folder.png", [](const std::string& p) { return mkdir(p.c_str(), 0755); }, "is a folder"},
        // A copy of /dev/null; only root may make one.
        {"null.png",
         [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)); },
         "is a character device"},
        {"missing/x.png", nothing, "the folder " + dir.path() + "/missing does not exist"},
    };
    const Image picture(5, 3, {10, 20, 30});
    std::set<std::string> made = {"target"};
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        if (c.make(path) != 0) {
            EXPECT_EQ(errno, EPERM) << c.name;  // the device, when not root
            continue;
        }
        if (c.name.find('/') == std::string::npos)
            made.insert(c.name);
        struct stat before {};
        lstat(path.c_str(), &before);
        try {
            picture.writePng(path);
            EXPECT_EQ(c.refusal, "") << c.name << " was written";
            EXPECT_EQ(Image::readPng(path), picture) << c.name;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(c.refusal, "") << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos)
                << c.name << ": " << e.what();
            struct stat after {};
            lstat(path.c_str(), &after);
            EXPECT_EQ(after.st_mode, before.st_mode) << c.name << " was changed";
            EXPECT_EQ(after.st_ino, before.st_ino) << c.name << " was replaced";
        }
    }
    std::ifstream target(dir / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "the link's target");
    std::set<std::string> there;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        there.insert(entry.path().filename().string());
    EXPECT_EQ(there, made) << "a temporary file was left behind";
}

TEST(Process, ReportsExitStatusOutputsDirectoryAndEnvironment) {
    struct Case {
        std::vector<std::string> argv;
        std::string workingDir;
        Process::Environment env;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"sh", "-c", "echo out; echo err >&2; exit 3"}, "", {}, 3, "out\n", "err\n"},
        {{"sh", "-c", "kill -TERM $$"}, "", {}, 128 + SIGTERM, "", ""},
        {{"pwd"}, "/usr", {}, 0, "/usr\n", ""},
        {{"sh", "-c", "echo \"$TARNIK_X $HOME\""},
         "",
         {{"TARNIK_X", "42"}, {"HOME", "/nowhere"}},
         0,
         "42 /nowhere\n",
         ""},
        {{"/no/such/program"}, "", {}, 127, "", "Process: cannot execute the program\n"},
    };
    for (const Case& c : cases) {
        Process p(c.argv, c.workingDir, c.env);
        EXPECT_EQ(p.wait(30), c.status) << c.argv.back();
        EXPECT_FALSE(p.running());
        EXPECT_EQ(p.stdoutText(), c.out) << c.argv.back();
        EXPECT_EQ(p.stderrText(), c.err) << c.argv.back();
    }
}

// A pipe would fill up at 64 KiB and block the child; files never do.
TEST(Process, LargeOutputDoesNotBlockTheChild) {
    Process p({"head", "-c", "3000000", "/dev/zero"});
    EXPECT_EQ(p.wait(30), 0);
    EXPECT_EQ(p.stdoutText().size(), 3000000u);
}

TEST(Process, TimeOutLeavesTheChildRunningUntilKilled) {
    Process p({"sleep", "30"});
    EXPECT_EQ(p.wait(0.1), -1);
    EXPECT_TRUE(p.running());
    p.kill();
    EXPECT_FALSE(p.running());
    EXPECT_EQ(p.wait(0), 128 + SIGKILL);
}

// Several servers at once, as under "ctest -j": each gets its own display number, each
// accepts connections, and DISPLAY is restored when they go.
TEST(VirtualDisplay, ParallelDisplaysDoNotClashAndRestoreDisplay) {
    setenv("DISPLAY", ":4711", 1);
    std::vector<pid_t> pids;
    {
        std::vector<std::unique_ptr<VirtualDisplay>> displays;
        for (int i = 0; i < 4; ++i)
            displays.push_back(std::make_unique<VirtualDisplay>());
        for (size_t i = 0; i < displays.size(); ++i) {
            pids.push_back(displays[i]->pid());
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(displays[i]->number(), displays[j]->number());
            Display* d = XOpenDisplay(displays[i]->name().c_str());
            ASSERT_NE(d, nullptr) << displays[i]->name();
            EXPECT_EQ(DisplayWidth(d, 0), VirtualDisplay::ScreenWidth);
            EXPECT_EQ(DisplayHeight(d, 0), VirtualDisplay::ScreenHeight);
            XCloseDisplay(d);
        }
        EXPECT_EQ(std::string(std::getenv("DISPLAY")), displays.back()->name());
        while (!displays.empty())
            displays.pop_back();  // newest first, as nested scopes would
    }
    EXPECT_EQ(std::string(std::getenv("DISPLAY")), ":4711");
    for (pid_t pid : pids)
        EXPECT_EQ(kill(pid, 0), -1) << "Xvfb " << pid << " was not reaped";
    unsetenv("DISPLAY");
}

TEST(GlTrace, ParsesTheDumpFormatOfApitrace) {
    const std::string dump =
        "// process.name = \"/build/tarnik\"\n"
        "8 glViewport(x = 0, y = 0, width = 512, height = 512) // fake\n"
        "3241 glShaderSource(shader = 1, count = 1, string = &\"#version 150\\nin vec4 \\\"a, "
        "b\\\" (c);\", length = NULL)\n"
        "3252 glGetUniformLocation(program = 3, name = \"model_color\") = 2\n"
        "3267 glViewport(x = 0, y = 0, width = 800, height = 400)\n"
        "3271 glUniformMatrix4fv(location = 1, count = 1, transpose = GL_TRUE, value = {1, 0, 0, "
        "-0.05, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})\n"
        "3273 glGetIntegerv(pname = GL_NUM_EXTENSIONS, params = &228)\n"
        "3275 glDrawArrays(mode = GL_TRIANGLES, first = 0, count = 36)\n"
        "3278 glXSwapBuffers(dpy = 0x55bce03567e0, drawable = 2097154)\n"
        "\n"
        "3283 glClear(mask = GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT)\n"
        "3291 glXSwapBuffers(dpy = 0x55bce03567e0, drawable = 2097154)\n"
        "3300 glXDestroyContext(dpy = 0x55bce03567e0, ctx = 0x55bce0374e30)\n";
    const GlTrace trace = GlTrace::fromDump(dump);
    ASSERT_EQ(trace.frames().size(), 2u);
    EXPECT_EQ(trace.calls().size(), 11u);
    const GlFrame& first = trace.frames()[0];
    EXPECT_EQ(first.calls.size(), 8u);
    EXPECT_EQ(first.count("glViewport"), 1);  // the fake one is skipped
    EXPECT_EQ(first.find("glViewport")[0]->number("width"), 800);
    EXPECT_EQ(first.calls[1].text("string"), "&\"#version 150\\nin vec4 \\\"a, b\\\" (c);\"");
    EXPECT_EQ(first.calls[1].text("length"), "NULL");
    EXPECT_EQ(first.calls[2].result, "2");
    EXPECT_EQ(first.calls[2].text("name"), "\"model_color\"");
    const GlCall& matrix = *first.find("glUniformMatrix4fv").at(0);
    EXPECT_EQ(matrix.number("location"), 1);
    EXPECT_EQ(matrix.text("transpose"), "GL_TRUE");
    const std::vector<double> m = matrix.numbers("value");
    ASSERT_EQ(m.size(), 16u);
    EXPECT_EQ(m[3], -0.05);
    EXPECT_EQ(first.find("glGetIntegerv")[0]->number("params"), 228);
    const GlCall& draw = *first.find("glDrawArrays").at(0);
    EXPECT_EQ(draw.text("mode"), "GL_TRIANGLES");
    EXPECT_EQ(draw.number("count"), 36);
    EXPECT_EQ(trace.frames()[1].calls[0].text("mask"), "GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT");
    EXPECT_THROW(draw.number("mode"), std::invalid_argument);
    EXPECT_THROW(draw.text("nothing"), std::out_of_range);
}

// The frame counter's promise, checked against apitrace's record of the real program:
// every damage notification is one glXSwapBuffers, except the one copy the server makes
// when TarnikApp moves the window into view; and input frames are counted exactly.
TEST(TarnikApp, DisplayFrameCountsMatchTheSwapsInTheTrace) {
    VirtualDisplay display;
    const std::string tracePath = tempPath("frames.trace");
    std::remove(tracePath.c_str());
    TarnikOptions options;
    options.wrapper = {"apitrace", "trace", "--output", tracePath};
    TarnikApp app("tarnik", options);

    const int start = app.frames();
    app.press("f", 3);
    app.drag(LeftButton, 12, 0, 4);
    app.press("F");
    EXPECT_EQ(app.frames() - start, 3 + 4 + 2);
    EXPECT_EQ(app.framesDuring(0.5), 0);  // and nothing afterwards
    app.x().buttonDown(RightButton);      // a press alone draws nothing
    app.x().buttonUp(RightButton);
    EXPECT_EQ(app.framesDuring(0.5), 0);
    app.resize(300, 200);
    EXPECT_EQ(app.shot().width, 300);

    const int damage = app.frames();
    ASSERT_EQ(app.quit("q"), 0) << app.stderrText();
    const GlTrace trace(tracePath);
    std::remove(tracePath.c_str());
    EXPECT_EQ(static_cast<int>(trace.frames().size()), damage - 1);

    // The frames of the three key presses each upload matrices and draw.
    ASSERT_GE(trace.frames().size(), size_t(start + 2));
    for (int i = start - 1; i < start + 2; ++i) {
        const GlFrame& frame = trace.frames()[i];
        EXPECT_GT(frame.count("glDrawArrays"), 0) << "frame " << i;
        for (const GlCall* c : frame.find("glUniformMatrix4fv"))
            EXPECT_EQ(c->numbers("value").size(), 16u) << c->line;
    }
}

// The one way the tools drive a window: a program that ends shows no window, the window
// is placed at (0, 0), and each pacing calls the caller's wait after
// the inputs it names: EachInput after the Shift key and after the key, WholePress once
// for both; a drag after each step, stopping at the first step not handled.
TEST(ProgramWindow, FindsPlacesAndPacesTheInputs) {
    VirtualDisplay display;
    XSession x;
    x.watchNewWindows();
    {
        Process ends({"/bin/true"});
        ProgramWindow none(x);
        EXPECT_FALSE(none.find(ends, "Tarnik", 60));
        EXPECT_FALSE(ends.running());
    }
    Process program({programFile("tarnik")}, TARNIK_BUILD_DIR);
    ProgramWindow window(x);
    ASSERT_TRUE(window.find(program, "Tarnik", 60)) << program.stderrText();
    ASSERT_TRUE(x.waitFrames(window.id(), 1, 60));
    window.place();
    x.settle(window.id(), 0.3, 30);
    EXPECT_EQ(x.geometry(window.id()).x, 0);
    EXPECT_EQ(x.geometry(window.id()).y, 0);

    int expected = x.frames(window.id());
    std::vector<int> waits;
    const auto drawn = [&](int inputs) {
        waits.push_back(inputs);
        expected += 1;  // freeglut draws once for the inputs a wait covers
        return x.waitFrames(window.id(), expected, 30);
    };
    EXPECT_TRUE(window.press("F", ProgramWindow::EachInput, drawn));
    EXPECT_TRUE(window.press("F", ProgramWindow::WholePress, drawn));
    EXPECT_TRUE(window.press("f", ProgramWindow::EachInput, drawn));
    EXPECT_EQ(waits, (std::vector<int>{1, 1, 2, 1}));
    EXPECT_EQ(window.inputsOf("F"), 2);
    EXPECT_EQ(window.inputsOf("f"), 1);

    int steps = 0;
    EXPECT_TRUE(window.drag(LeftButton, 12, 0, 4, [&] { return drawn(++steps); }));
    EXPECT_EQ(steps, 4);
    steps = 0;
    EXPECT_FALSE(window.drag(LeftButton, 12, 0, 4, [&] { return ++steps > 1; }));
    EXPECT_EQ(steps, 1);
    x.buttonUp(LeftButton);  // left held by the drag that stopped
}

// The X server hands the window id of an ended program out again, to the next client that
// takes its place. A session that counted the old window's frames must go on counting
// the new window's, as a session that never saw the old window does.
TEST(XSession, AWindowWithTheIdOfAnEndedOneCountsOnlyItsOwnFrames) {
    VirtualDisplay display;
    XSession x;
    XSession fresh;  // connected now, so that it does not take the first program's place
    x.watchNewWindows();
    const std::string build = TARNIK_BUILD_DIR;

    Window first = 0;
    {
        Process program({build + "/tarnik"}, build);
        first = x.findWindow("Tarnik", 60);
        ASSERT_NE(first, 0u) << program.stderrText();
        ASSERT_TRUE(x.waitFrames(first, 1, 60));
        for (int size : {300, 400, 500})  // a few more frames for the old window
            x.resizeWindow(first, size, size);
        x.settle(first, 0.5, 30);
        ASSERT_GT(x.frames(first), 1);
    }  // killed
    while (x.findWindow("Tarnik", 0) != 0) {
    }

    fresh.watchNewWindows();
    Process program({build + "/tarnik"}, build);
    const Window second = x.findWindow("Tarnik", 60);
    ASSERT_NE(second, 0u) << program.stderrText();
    if (second != first)
        GTEST_SKIP() << "the X server gave the second window another id";
    ASSERT_TRUE(fresh.waitFrames(second, 1, 60));
    x.settle(second, 0.5, 30);
    fresh.settle(second, 0.5, 30);
    // How many frames each session saw at start-up depends on when it began watching;
    // from now on both must see the same ones.
    const int seen = x.frames(second);
    const int seenFresh = fresh.frames(second);
    x.resizeWindow(second, 300, 300);
    x.settle(second, 0.5, 30);
    fresh.settle(second, 0.5, 30);
    EXPECT_GT(fresh.frames(second) - seenFresh, 0);
    EXPECT_EQ(x.frames(second) - seen, fresh.frames(second) - seenFresh);
}

// xdrive, as scripts/run uses it: with --quiet the program's own output is all that
// reaches standard output, and the picture is written; without it the PNG files and
// the exit status are reported after the actions, for scripts that read them.
TEST(Xdrive, QuietLeavesOnlyTheProgramsOutputAndWritesThePicture) {
    for (const bool quiet : {true, false}) {
        const std::string png = tempPath(quiet ? "quiet.png" : "loud.png");
        std::remove(png.c_str());
        std::vector<std::string> argv = {TARNIK_BUILD_DIR "/xdrive",
                                         "--show-output",
                                         "--cwd",
                                         TARNIK_BUILD_DIR,
                                         "--",
                                         "./tarnik",
                                         "--",
                                         "shot:" + png,
                                         "key:q"};
        if (quiet)
            argv.insert(argv.begin() + 1, "--quiet");
        Process xdrive(argv);
        ASSERT_EQ(xdrive.wait(120), 0) << xdrive.stderrText();

        const std::string out = xdrive.stdoutText();
        const std::string controls = "************  Controls **************";
        const std::string report = png + "\nxdrive: the program exited with status 0\n";
        if (quiet) {
            EXPECT_NE(out.find(controls), std::string::npos) << out;
            EXPECT_EQ(out.find("xdrive"), std::string::npos) << out;
            EXPECT_EQ(out.find(png), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find(report), 0u) << out;
            EXPECT_NE(out.find(controls, report.size()), std::string::npos) << out;
        }
        const Image shot = Image::readPng(png);
        std::remove(png.c_str());
        EXPECT_EQ(shot.width, 512);
        EXPECT_EQ(shot.height, 512);
    }
}
