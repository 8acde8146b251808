// xdrive under careless use: every mistake in its command line is one line naming the bad
// part and exit status 2, found before the program starts; a picture goes only where a
// picture belongs; nothing it made is left in TMPDIR, and nothing the program started is
// left running, however it ends; and what keeps it from running is named.
#include "Image.h"
#include "Process.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

struct BadCommand {
    std::vector<std::string> args;  // after "xdrive"
    std::string message;            // what standard error must say
};

const std::vector<std::string> Program = {"--", "./tarnik", "--"};

std::vector<std::string> withProgram(std::vector<std::string> actions) {
    std::vector<std::string> args = Program;
    args.insert(args.end(), actions.begin(), actions.end());
    return args;
}

// The names in `dir`, but for . and ..
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// A new empty folder in TMPDIR, tarnik-xdrive-TAG-XXXXXX; empty if it cannot be made.
std::string newFolder(const std::string& tag) {
    const char* base = std::getenv("TMPDIR");
    const std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/tarnik-xdrive-" + tag + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? name.data() : "";
}

// The text of a file, or "" when there is none.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The process id written in a file, or 0.
pid_t pidIn(const std::string& path) { return pid_t(std::atoi(readText(path).c_str())); }

// xdrive's command line run by bash: `bash -c SCRIPT` where SCRIPT ends by running "$@",
// the xdrive command. (bash's ulimit -f counts KiB, as the messages do.)
std::vector<std::string> underShell(const std::string& script, std::vector<std::string> xdrive) {
    std::vector<std::string> argv = {"bash", "-c", script + " \"$@\"", "-",
                                     TARNIK_BUILD_DIR "/xdrive"};
    argv.insert(argv.end(), xdrive.begin(), xdrive.end());
    return argv;
}

// Control characters in `text` but for line ends: none may reach a terminal unasked.
bool hasControlBytes(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
            return true;
    return false;
}

}  // namespace

TEST(Xdrive, RefusesEveryBadOptionAndActionWithOneLineAndStatus2) {
    const BadCommand cases[] = {
        {{"--timeout", "abc", "--", "./tarnik"}, "--timeout must be a number of seconds"},
        {{"--timeout", "1e400", "--", "./tarnik"}, "--timeout must be a number of seconds"},
        {{"--timeout", "-1", "--", "./tarnik"}, "--timeout must be a number of seconds"},
        {{"--timeout", "0", "--", "./tarnik"}, "--timeout must be a number of seconds"},
        {{"--no-such-option"}, "unknown option --no-such-option"},
        {{"--", "--"}, "no program given"},
        {withProgram({"key:q", "shot:x.png"}), "shot:x.png: comes after key:q"},
        {withProgram({"key:q*2"}), "key:q*2: a quit key ends the program"},
        {withProgram({"key:f*-1"}), "key:f*-1: the count must be a whole number from 1 to 10000"},
        {withProgram({"key:f*0"}), "key:f*0: the count must be"},
        {withProgram({"key:f*99999999999"}), "the count must be a whole number"},
        {withProgram({"key:f*2x"}), "the count must be a whole number"},
        {withProgram({"key:*3"}), "key:*3: key needs a key name"},
        {withProgram({"drag:left:0:0"}), "drag:left:0:0: a drag by 0, 0 moves nothing"},
        {withProgram({"drag:left:abc:0"}), "DX must be a whole number from -10000 to 10000"},
        {withProgram({"drag:left:2147483647:0"}), "DX must be a whole number"},
        {withProgram({"drag:left:5:-10001"}), "DY must be a whole number"},
        {withProgram({"drag:left:5:5:0"}), "STEPS must be a whole number from 1 to 1000"},
        {withProgram({"drag:thumb:5:5"}), "the button must be left, middle or right"},
        {withProgram({"drag:left:5"}), "drag needs BUTTON:DX:DY[:STEPS]"},
        {withProgram({"resize:0x0"}), "WIDTH must be a whole number from 1 to 16384"},
        {withProgram({"resize:-5x-5"}), "WIDTH must be a whole number"},
        {withProgram({"resize:100x100000"}), "HEIGHT must be a whole number"},
        {withProgram({"resize:100"}), "resize needs WIDTHxHEIGHT"},
        {withProgram({"shot:"}), "unknown action"},
        {withProgram({"jump:3"}), "jump:3: unknown action"},
        // A time-out no window and no frame can meet is no time-out.
        {{"--timeout", "0.001", "--", "./tarnik"},
         "--timeout must be a number of seconds from 1 to 86400, not \"0.001\""},
        {{"--cwd"}, "--cwd needs a value"},
        {{"--timeout"}, "--timeout needs a value"},
        // Key names are X's, known before any X server runs.
        {withProgram({"key:NoSuchKey"}), "key:NoSuchKey: unknown key name \"NoSuchKey\""},
        {withProgram({"key:!"}), "key:!: unknown key name \"!\" (X calls the key \"exclam\")"},
        {withProgram({"key:f", "key:;*3"}),
         "unknown key name \";\" (X calls the key \"semicolon\")"},
        // Control characters, DEL and bytes that are no UTF-8 are shown escaped; UTF-8 as is.
        {withProgram({"key:\x1b[31mred"}), "key:\\x1b[31mred: unknown key name \"\\x1b[31mred\""},
        {withProgram({"key:\x7f\xff\xc2\x85\xc3\xa9"}),
         "unknown key name \"\\x7f\\xff\\xc2\\x85\xc3\xa9\""},
        {{"--\x1b]0;title\x07"}, "unknown option --\\x1b]0;title\\x07"},
        // The private X server's screen is known beforehand.
        {withProgram({"resize:4000x300"}),
         "resize:4000x300: the window cannot be larger than the screen, 1280x1024"},
        {withProgram({"resize:300x1025"}), "the window cannot be larger than the screen"},
        // So is whether a picture can go where it is asked to (see the tests below).
        {withProgram({"shot:/no/such/folder/x.png"}), "the folder /no/such/folder does not exist"},
        {withProgram({"shot:/tmp/"}), "/tmp/ names a folder, not a file"},
        {withProgram({"key:f", "shot:/tmp"}), "shot:/tmp: /tmp is a folder"},
    };
    for (const BadCommand& c : cases) {
        std::vector<std::string> argv = {TARNIK_BUILD_DIR "/xdrive"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Process xdrive(argv, TARNIK_BUILD_DIR);
        const std::string what = ::testing::PrintToString(c.args);
        ASSERT_EQ(xdrive.wait(30), 2) << what << "\n" << xdrive.stderrText();
        const std::string err = xdrive.stderrText();
        EXPECT_NE(err.find("xdrive: "), std::string::npos) << what << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << what << "\n" << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << what << ": one line\n" << err;
        EXPECT_FALSE(hasControlBytes(err)) << what << ": a control character reached stderr";
        // Refused before anything started: no window was waited for.
        EXPECT_EQ(xdrive.stdoutText(), "") << what;
    }
}

// A picture goes only to a free name or over a regular file. Anything else there is
// refused before the program starts, with status 2 and one line naming what it is, and
// stays as it was: the device is a copy of /dev/null or /dev/full (made only as root), the
// links lead to a file and to xdrive's own standard output.
TEST(Xdrive, RefusesAPictureWhereNoPictureBelongs) {
    TempFolder dir;
    std::ofstream(dir / "target") << "the link's target";
    struct Case {
        std::string name;
        std::function<int(const std::string&)> make;  // 0 when made
        std::string kind;
    };
    const auto device = [](dev_t number) {
        return [number](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0666, number); };
    };
    const Case cases[] = {
        {"fifo.png", [](const std::string& p) { return mkfifo(p.c_str(), 0644); },
         "is a FIFO (named pipe)"},
        {"link.png",
         [&](const std::string& p) { return symlink((dir / "target").c_str(), p.c_str()); },
         "is a symbolic link"},
        {"stdout.png", [](const std::string& p) { return symlink("/proc/self/fd/1", p.c_str()); },
         "is a symbolic link"},
        {"null.png", device(makedev(1, 3)), "is a character device"},
        {"full.png", device(makedev(1, 7)), "is a character device"},
        {"folder.png", [](const std::string& p) { return mkdir(p.c_str(), 0755); }, "is a folder"},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        if (c.make(path) != 0) {
            EXPECT_EQ(errno, EPERM) << c.name;  // a device, when not root
            continue;
        }
        struct stat before = {};
        lstat(path.c_str(), &before);
        Process xdrive(
            {TARNIK_BUILD_DIR "/xdrive", "--", "./tarnik", "--", "key:f", "shot:" + path, "key:q"},
            TARNIK_BUILD_DIR);
        ASSERT_EQ(xdrive.wait(30), 2) << c.name << "\n" << xdrive.stderrText();
        EXPECT_EQ(xdrive.stderrText(), "xdrive: shot:" + path + ": " + path + " " + c.kind +
                                           ": a picture goes only to a new file or over a "
                                           "regular file\n");
        EXPECT_EQ(xdrive.stdoutText(), "") << c.name;
        struct stat after = {};
        lstat(path.c_str(), &after);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << " was replaced";
    }
    EXPECT_EQ(readText(dir / "target"), "the link's target");
    EXPECT_EQ(entries(dir.path()).size(), std::size(cases) + 1) << "a file was left behind";
}

// The pictures that may be written are: a new file, one over a regular file, and one with
// a name of 252 bytes, whose temporary name must fit in the 255 bytes a name may have.
// Nothing but the pictures is left in the folder.
TEST(XdriveDisplay, WritesAPictureAsANewFileOrOverARegularOne) {
    TempFolder dir;
    const std::vector<std::string> names = {"new.png", "regular.png",
                                            std::string(248, 'a') + ".png"};
    std::ofstream(dir / "regular.png") << "an older file";
    std::vector<std::string> argv = {TARNIK_BUILD_DIR "/xdrive", "--quiet", "--", "./tarnik", "--"};
    for (const std::string& name : names)
        argv.push_back("shot:" + dir / name);
    argv.push_back("key:q");
    Process xdrive(argv, TARNIK_BUILD_DIR);
    ASSERT_EQ(xdrive.wait(120), 0) << xdrive.stderrText();
    for (const std::string& name : names) {
        const Image picture = Image::readPng(dir / name);
        EXPECT_EQ(picture.width, 512) << name;
    }
    EXPECT_EQ(entries(dir.path()).size(), names.size());
}

// A window larger than the screen of --use-display's server is refused once that screen
// is known.
TEST(XdriveDisplay, RefusesAWindowLargerThanTheScreen) {
    VirtualDisplay display;
    Process xdrive({TARNIK_BUILD_DIR "/xdrive", "--quiet", "--use-display", "--", "./tarnik", "--",
                    "resize:4000x300"},
                   TARNIK_BUILD_DIR);
    ASSERT_EQ(xdrive.wait(120), 2) << xdrive.stderrText();
    EXPECT_NE(
        xdrive.stderrText().find("resize:4000x300: the window cannot be larger than the screen"),
        std::string::npos)
        << xdrive.stderrText();
}

// However xdrive ends, even by SIGKILL while its program runs, it leaves nothing in TMPDIR.
TEST(XdriveDisplay, LeavesNothingInTmpdirWhenKilled) {
    const std::string dir = newFolder("tmpdir");
    ASSERT_FALSE(dir.empty());
    for (const int signal : {SIGTERM, SIGKILL}) {
        // Ten thousand presses keep xdrive busy with the program when it is ended.
        Process xdrive({"env", "TMPDIR=" + dir, TARNIK_BUILD_DIR "/xdrive", "--quiet", "--",
                        "./tarnik", "--", "key:f*10000"},
                       TARNIK_BUILD_DIR);
        usleep(3000000);  // the program has started and takes the presses
        ASSERT_TRUE(xdrive.running()) << xdrive.stderrText();
        kill(xdrive.pid(), signal);
        EXPECT_NE(xdrive.wait(30), -1);
        EXPECT_EQ(entries(dir), std::vector<std::string>{}) << "after signal " << signal;
    }
    rmdir(dir.c_str());
}

// A program that grabs the X server stops every other client's requests; xdrive's
// --timeout still bounds the run: it names the step, ends the program and exits with 1.
TEST(XdriveDisplay, GivesUpOnAProgramThatGrabsTheServer) {
    // Five seconds leave a busy machine time to start the grabber; start-up may then take
    // 3 time-outs: far less than the wait here.
    Process xdrive({TARNIK_BUILD_DIR "/xdrive", "--timeout", "5", "--", TARNIK_SERVER_GRABBER, "--",
                    "key:f*3"},
                   TARNIK_BUILD_DIR);
    ASSERT_EQ(xdrive.wait(90), 1) << xdrive.stderrText();
    EXPECT_NE(xdrive.stderrText().find("xdrive: start-up: no answer from the X server"),
              std::string::npos)
        << xdrive.stderrText();
}

// A picture is written whole or not at all: with the disk full (here: a file size limit of
// 4 KiB, far less than a picture takes, with its signal ignored so that writes fail as on a
// full disk) xdrive says so and leaves neither a truncated picture nor its partial file.
TEST(XdriveDisplay, AFullDiskLeavesNoPicture) {
    VirtualDisplay display;  // the test's own, so that only xdrive and the program are limited
    const std::string dir = newFolder("full");
    ASSERT_FALSE(dir.empty());
    const std::string png = dir + "/shot.png";
    Process xdrive(
        {"bash", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$@\"", "-", TARNIK_BUILD_DIR "/xdrive",
         "--quiet", "--use-display", "--", "./tarnik", "--", "shot:" + png, "key:q"},
        TARNIK_BUILD_DIR);
    EXPECT_EQ(xdrive.wait(120), 1) << xdrive.stderrText();
    EXPECT_NE(xdrive.stderrText().find("cannot write the file"), std::string::npos)
        << xdrive.stderrText();
    EXPECT_EQ(entries(dir), std::vector<std::string>{});
    rmdir(dir.c_str());
}

// Whatever the program started ends with it: a child in its process group and a
// grandchild that left for a session of its own (setsid) are ended, and the grandchild
// named, whether the program quits by itself, is still running at the end (xdrive kills
// it) or xdrive is stopped by a signal.
TEST(XdriveDisplay, EndsWhatTheProgramLeftRunning) {
    struct Case {
        const char* how;
        std::vector<std::string> actions;
        int signal;  // sent to xdrive once the program runs; 0: none
        int status;
    };
    const Case cases[] = {
        {"quits by itself", {"key:f", "key:q"}, 0, 0},
        {"is still running at the end", {"key:f"}, 0, 0},
        {"runs when xdrive is stopped", {"key:f*10000"}, SIGTERM, 128 + SIGTERM},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        // The program: a shell that starts both, writes their pids and becomes tarnik.
        const std::string program = "sleep 600 & echo $! >" + dir / "child" +
                                    "; (setsid sleep 600 & echo $! >" + dir / "grandchild" +
                                    "); exec ./tarnik";
        std::vector<std::string> argv = {
            TARNIK_BUILD_DIR "/xdrive", "--quiet", "--", "/bin/sh", "-c", program, "--"};
        argv.insert(argv.end(), c.actions.begin(), c.actions.end());
        Process xdrive(argv, TARNIK_BUILD_DIR);
        if (c.signal != 0) {
            for (int i = 0; i < 600 && readText(dir / "grandchild").empty(); ++i)
                usleep(100000);
            usleep(2000000);  // the program runs and takes the presses
            kill(xdrive.pid(), c.signal);
        }
        ASSERT_EQ(xdrive.wait(120), c.status) << c.how << "\n" << xdrive.stderrText();
        for (const char* which : {"child", "grandchild"}) {
            const pid_t pid = pidIn(dir / which);
            ASSERT_GT(pid, 0) << c.how << ": no " << which;
            EXPECT_EQ(kill(pid, 0), -1) << c.how << ": the " << which << " " << pid << " runs on";
            if (kill(pid, 0) == 0)
                kill(pid, SIGKILL);
        }
        const std::string named = "xdrive: ended " + std::to_string(pidIn(dir / "grandchild")) +
                                  " (sleep), which the program left running";
        if (c.signal == 0) {
            EXPECT_NE(xdrive.stderrText().find(named), std::string::npos) << c.how << "\n"
                                                                          << xdrive.stderrText();
        }
    }
}

// Descriptors 0 to 2 closed: xdrive keeps them taken, so that neither the X connection nor
// a file takes their place. With standard error closed a failing action's message went
// into the X connection and the run hung until the watchdog (3 time-outs, 180 s): now
// every run ends as it would with them open.
TEST(XdriveDisplay, RunsAsUsualWithStandardStreamsClosed) {
    struct Case {
        const char* closing;  // the shell's redirections
        std::vector<std::string> actions;
        int status;
    };
    const Case cases[] = {
        {"2>&-", {"key:f", "key:Hangul_Jamo"}, 2},  // no key on the keyboard for it
        {"2>&-", {"key:f", "drag:left:5:5", "key:q"}, 0},
        {"1>&-", {"key:f", "shot:PICTURE", "key:q"}, 0},
        {"0<&- 1>&- 2>&-", {"key:f", "shot:PICTURE"}, 0},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        std::vector<std::string> args = {"--", "./tarnik", "--"};
        for (const std::string& action : c.actions)
            args.push_back(action == "shot:PICTURE" ? "shot:" + dir / "picture.png" : action);
        Process xdrive(underShell(std::string("exec ") + c.closing, args), TARNIK_BUILD_DIR);
        const int status = xdrive.wait(90);
        EXPECT_EQ(status, c.status) << c.closing << " " << ::testing::PrintToString(c.actions)
                                    << " (-1: still running after 90 s)";
        for (const std::string& action : c.actions) {
            if (action == "shot:PICTURE") {
                EXPECT_EQ(Image::readPng(dir / "picture.png").width, 512) << c.closing;
            }
        }
    }
}

// A window that the program's own arguments place wholly off the screen is brought into
// view like any other; it drew "no frame" before, as the server reports none of a window
// no one can see.
TEST(XdriveDisplay, BringsAWindowPlacedOffTheScreenIntoView) {
    TempFolder dir;
    Process xdrive({TARNIK_BUILD_DIR "/xdrive", "--quiet", "--", "./tarnik", "-geometry",
                    "300x200-5000-5000", "--", "key:f", "shot:" + dir / "view.png", "key:q"},
                   TARNIK_BUILD_DIR);
    ASSERT_EQ(xdrive.wait(120), 0) << xdrive.stderrText();
    // The program asks for its own size after GLUT has read -geometry: only the place stays.
    const Image view = Image::readPng(dir / "view.png");
    EXPECT_EQ(view.width, 512);
    EXPECT_EQ(view.height, 512);
}

// What keeps xdrive from running is named, with status 1: a limit set on it (that Xvfb
// or a picture then fails on), a standard output that cannot be written. The limits are
// far below what any run needs; the picture's case uses the test's own X server, so that
// only xdrive and the program are limited.
TEST(XdriveDisplay, SaysWhatKeepsItFromRunning) {
    TempFolder dir;
    struct Case {
        const char* what;
        std::string shell;  // run before xdrive, in the same shell
        std::vector<std::string> args;
        std::vector<std::string> message;  // what standard error must say, in parts
    };
    const std::vector<std::string> quit = {"--", "./tarnik", "--", "key:q"};
    const std::vector<std::string> picture = {
        "--use-display", "--", "./tarnik", "--", "shot:" + dir / "picture.png", "key:q"};
    const Case cases[] = {
        {"a file-size limit",
         "ulimit -f 8;",
         quit,
         {"Xvfb did not start: \"", "\" (the file-size limit (ulimit -f) is 8 KiB)"}},
        {"a descriptor limit", "ulimit -n 8;", quit, {"(the descriptor limit (ulimit -n) is 8)"}},
        {"a picture beyond the file-size limit",
         "ulimit -f 4;",
         picture,
         {"cannot write the file (File too large) (the file-size limit (ulimit -f) is 4 KiB)"}},
        {"a full standard output",
         "exec >/dev/full;",
         quit,
         {"xdrive: cannot write to standard output (No space left on device)"}},
    };
    VirtualDisplay display;
    for (const Case& c : cases) {
        Process xdrive(underShell(c.shell + " exec", c.args), TARNIK_BUILD_DIR);
        EXPECT_EQ(xdrive.wait(120), 1) << c.what << "\n" << xdrive.stderrText();
        for (const std::string& part : c.message)
            EXPECT_NE(xdrive.stderrText().find(part), std::string::npos) << c.what << "\n"
                                                                         << xdrive.stderrText();
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{}) << "a picture was left";
}

// A full TMPDIR, where the program's output is kept, is named as such; it said the
// program "never printed" its controls. The full folder is a small file system of a
// mount namespace of its own, made where this machine lets a test make one.
TEST(XdriveDisplay, SaysWhenTmpdirIsFull) {
    TempFolder dir;
    const std::string fill = "mount -t tmpfs -o size=16k tmpfs " + dir.path() +
                             " && head -c 16k /dev/zero >" + dir / "fill" + " 2>/dev/null;" +
                             " TMPDIR=" + dir.path() + " exec";
    Process probe({"unshare", "--mount", "--map-root-user", "true"});
    if (probe.wait(30) != 0)
        GTEST_SKIP() << "no mount namespace can be made here, so no small file system";
    Process xdrive({"unshare", "--mount", "--map-root-user", "/bin/sh", "-c", fill + " \"$@\"", "-",
                    TARNIK_BUILD_DIR "/xdrive", "--", "./tarnik", "--", "key:q"},
                   TARNIK_BUILD_DIR);
    EXPECT_EQ(xdrive.wait(120), 1) << xdrive.stderrText();
    EXPECT_EQ(xdrive.stderrText(), "xdrive: Process: the temporary folder " + dir.path() +
                                       " is full: no room for the program's output (TMPDIR "
                                       "names the folder)\n");
}
