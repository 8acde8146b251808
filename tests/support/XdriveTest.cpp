// xdrive under careless use: every mistake in its command line is one line naming the bad
// part and exit status 2, found before the program starts; and nothing it made is left in
// TMPDIR however it ends.
#include "Process.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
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
        // Refused before anything started: no window was waited for.
        EXPECT_EQ(xdrive.stdoutText(), "") << what;
    }
}

// A window larger than the screen is refused once the screen is known.
TEST(XdriveDisplay, RefusesAWindowLargerThanTheScreen) {
    Process xdrive(
        {TARNIK_BUILD_DIR "/xdrive", "--quiet", "--", "./tarnik", "--", "resize:4000x300"},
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
