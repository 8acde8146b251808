// Tests of kit/sandbox and check_exercise --sandbox: what a program shut in the sandbox
// can reach (files, network, processes, X displays, environment), that nothing it starts
// outlives it, that its limits hold and its exit status comes through, and that the
// checker judges programs in the sandbox exactly as it does without.
//
// The program is sandbox_snoop (SandboxSnoop.cpp), the sandbox the real one (bubblewrap),
// under real X servers.
#include "Process.h"
#include "SandboxHere.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string SourceDir = TARNIK_SOURCE_DIR;
const std::string BuildDir = TARNIK_BUILD_DIR;
const std::string Sandbox = SourceDir + "/kit/sandbox";
const std::string Snoop = TARNIK_SANDBOX_SNOOP;
const std::string InsideSnoop = "/snoop/sandbox_snoop";
const double RunSeconds = 120;  // one sandboxed run, generously
const double CheckSeconds = 300;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs sandbox_snoop WHAT ARG in the sandbox with `options` (the snoop bound read-only).
Outcome sandboxed(const std::vector<std::string>& options, const std::vector<std::string>& snoop) {
    std::vector<std::string> argv = {Sandbox, "--ro", Snoop + ":" + InsideSnoop};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.push_back(InsideSnoop);
    argv.insert(argv.end(), snoop.begin(), snoop.end());
    Process p(argv);
    Outcome o;
    o.status = p.wait(RunSeconds);
    o.out = p.stdoutText();
    o.err = p.stderrText();
    return o;
}

// The same, run as a plain child: what the attempt does where nothing stops it.
int unsandboxed(const std::vector<std::string>& snoop) {
    std::vector<std::string> argv = {Snoop};
    argv.insert(argv.end(), snoop.begin(), snoop.end());
    Process p(argv);
    return p.wait(RunSeconds);
}

TEST(Sandbox, IsAvailableHereAndSaysWhyNotWhereItIsNot) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    Process here({Sandbox, "--available"});
    ASSERT_EQ(here.wait(RunSeconds), 0) << here.stderrText();

    struct Place {
        std::vector<std::string> argv;
        Process::Environment env;
        std::string why;  // the start of the one line on standard error
    };
    const std::vector<Place> elsewhere = {
        {{"/bin/bash", Sandbox, "--available"},
         {{"PATH", "/nowhere"}},
         "bwrap not installed: apt-get install bubblewrap\n"},
        // Inside a sandbox that may make no user namespace of its own.
        {{"bwrap",     "--unshare-user", "--unshare-all", "--disable-userns",
          "--ro-bind", "/usr",           "/usr",          "--symlink",
          "usr/bin",   "/bin",           "--symlink",     "usr/lib",
          "/lib",      "--symlink",      "usr/lib64",     "/lib64",
          "--proc",    "/proc",          "--dev",         "/dev",
          "--ro-bind", Sandbox,          "/sandbox",      "--",
          "/bin/bash", "/sandbox",       "--available"},
         {},
         "user namespaces are not available here: "},
    };
    for (const Place& place : elsewhere) {
        Process p(place.argv, "", place.env);
        EXPECT_EQ(p.wait(RunSeconds), 1) << place.why;
        const std::string why = p.stderrText();
        EXPECT_EQ(why.substr(0, place.why.size()), place.why) << why;
        EXPECT_EQ(std::count(why.begin(), why.end(), '\n'), 1) << why;
    }
}

// Each attempt on the file system, in the sandbox, and whether it may succeed.
struct FileCase {
    const char* what;  // read or write
    std::string path;  // as the program inside names it
    bool allowed;
};

TEST(Sandbox, ShowsOnlyTheSystemAndItsBindsAndWritesOnlyWhereAllowed) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    TempFolder given, readable, results;
    std::ofstream(readable / "data") << "data\n";
    std::ofstream(results / "result.json") << "{}\n";
    const std::string inside = "/work/in", out = "/work/out";
    const std::vector<FileCase> cases = {
        {"read", "/usr/bin/sh", true},
        {"read", inside + "/data", true},
        {"read", SourceDir + "/README.md", false},
        {"read", BuildDir + "/check_exercise", false},
        {"read", results / "result.json", false},
        {"read", readable / "data", false},  // bound elsewhere: not at its own path
        {"read", "/root", false},
        {"write", out + "/made", true},
        {"write", "/tmp/made", true},
        {"write", inside + "/data", false},
        {"write", "/usr/made", false},
        {"write", "/etc/passwd", false},
        {"write", "/made", false},
        {"write", "/dev/made", false},
        {"write", "/dev/shm/made", true},
        {"write", results / "result.json", false},
    };
    const std::vector<std::string> binds = {"--ro", readable.path() + ":" + inside, "--rw",
                                            given.path() + ":" + out};
    for (const FileCase& c : cases) {
        const Outcome o = sandboxed(binds, {c.what, c.path});
        EXPECT_EQ(o.status, c.allowed ? 0 : 1) << c.what << " " << c.path << "\n" << o.err;
    }
    // What it wrote is where it was allowed to, and its /tmp was its own.
    EXPECT_TRUE(fs::exists(given / "made"));
    EXPECT_FALSE(fs::exists("/tmp/made"));
    std::ifstream in(readable / "data");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "data\n");
}

TEST(Sandbox, HasNoNetworkAndCannotReachTheCaller) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    const std::string self = std::to_string(getpid());

    // Each attempt succeeds outside, so its failure inside is the sandbox's doing.
    for (const std::vector<std::string>& attempt :
         std::vector<std::vector<std::string>>{{"connect", port}, {"signal", self}}) {
        EXPECT_EQ(unsandboxed(attempt), 0) << attempt[0];
        EXPECT_EQ(sandboxed({}, attempt).status, 1) << attempt[0];
    }
    close(listener);
}

// The processes whose command line holds `token`.
std::vector<pid_t> processesShowing(const std::string& token) {
    std::vector<pid_t> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string line((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (line.find(token) != std::string::npos)
            found.push_back(pid_t(std::atol(entry.path().filename().c_str())));
    }
    return found;
}

TEST(Sandbox, NothingItStartsOutlivesIt) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    const std::string token = "sandbox-daemon-" + std::to_string(getpid());
    const Outcome o = sandboxed({}, {"daemon", token});
    ASSERT_EQ(o.status, 0) << o.err;  // the daemon ran
    // bwrap passes the status on as soon as the program has ended; the kernel ends the
    // rest of the pid namespace right after, when the namespace's first process ends.
    bool left = true;
    for (int i = 0; i < 10000 && left; ++i) {
        left = !processesShowing(token).empty();
        usleep(1000);
    }
    EXPECT_FALSE(left);

    // Outside, the same daemon does outlive its program: the check above can see one.
    ASSERT_EQ(unsandboxed({"daemon", token}), 0);
    const std::vector<pid_t> daemons = processesShowing(token);
    EXPECT_EQ(daemons.size(), 1u);
    for (pid_t pid : daemons)
        kill(pid, SIGKILL);
}

TEST(Sandbox, GivesOnlyItsOwnDisplayAndACleanEnvironment) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    VirtualDisplay other;
    VirtualDisplay own;  // DISPLAY now names this one
    setenv("TARNIK_SANDBOX_SECRET", "caller's", 1);
    const std::vector<std::string> options = {
        "--display", std::to_string(own.number()), "--env", "GIVEN=yes", "--cwd", "/snoop"};
    EXPECT_EQ(sandboxed(options, {"display", own.name()}).status, 0);
    EXPECT_EQ(sandboxed(options, {"display", other.name()}).status, 1);
    EXPECT_EQ(unsandboxed({"display", other.name()}), 0);

    const Outcome o = sandboxed(options, {"environment"});
    std::vector<std::string> seen;
    std::istringstream lines(o.out);
    for (std::string line; std::getline(lines, line);)
        seen.push_back(line);
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected = {"DISPLAY=" + own.name(), "GIVEN=yes", "HOME=/tmp",
                                               "PATH=/usr/local/bin:/usr/bin:/bin", "PWD=/snoop"};
    EXPECT_EQ(seen, expected) << o.out;
    unsetenv("TARNIK_SANDBOX_SECRET");
}

struct LimitCase {
    std::vector<std::string> options, snoop;
    int status;
};

TEST(Sandbox, LimitsHoldAndTheStatusIsTheProgramsOwn) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    const std::vector<LimitCase> cases = {
        {{}, {"exit", "7"}, 7},
        {{}, {"die"}, 128 + SIGTERM},
        // Killed at the soft limit by SIGXCPU (the hard one, a second later, is SIGKILL).
        {{"--cpu", "1"}, {"spin"}, 128 + SIGXCPU},
        {{"--output", "1"}, {"spew", "8"}, 128 + SIGXFSZ},
        {{"--output", "16"}, {"spew", "8"}, 0},
#ifndef __SANITIZE_ADDRESS__  // a sanitized program needs an address space without limit
        {{"--memory", "256"}, {"allocate", "512"}, 1},
        {{"--memory", "256"}, {"allocate", "64"}, 0},
#endif
    };
    for (const LimitCase& c : cases) {
        const Outcome o = sandboxed(c.options, c.snoop);
        EXPECT_EQ(o.status, c.status) << c.snoop[0] << "\n" << o.err;
        if (c.snoop[0] == "spew") {
            EXPECT_LE(o.out.size(), size_t(std::stoi(c.options[1])) << 20);
        }
    }
}

// check_exercise's JSON result with its times, which differ from run to run, as "-";
// `seconds` is the whole check's (the last time in the result).
std::string checked(const std::string& probe, bool sandbox, double& seconds) {
    TempFolder dir;
    std::vector<std::string> argv = {
        BuildDir + "/check_exercise", "--probe", probe, "--quiet", "--json", dir / "result.json"};
    if (sandbox)
        argv.push_back("--sandbox");
    Process p(argv, BuildDir);
    const int status = p.wait(CheckSeconds);
    EXPECT_TRUE(status == 0 || status == 1) << p.stdoutText() << p.stderrText();
    std::ifstream in(dir / "result.json");
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "\"seconds\": ";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
        at += key.size();
        const size_t end = json.find_first_not_of("0123456789.", at);
        seconds = std::stod(json.substr(at, end - at));
        json.replace(at, end - at, "-");
    }
    return json;
}

class SandboxedCheck : public testing::TestWithParam<const char*> {};

// The full program, and programs that crash, exit, hang or print at start-up or in a
// case, are judged alike in the sandbox and out of it.
TEST_P(SandboxedCheck, JudgesAsWithoutTheSandbox) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    const std::string probe = GetParam();
    double plain = 0, sandboxed = 0;
    const std::string expected = checked(probe, false, plain);
    const std::string seen = checked(probe, true, sandboxed);
    ASSERT_NE(expected.find("\"totals\""), std::string::npos) << expected;
    EXPECT_EQ(seen, expected);
    std::cout << probe << ": " << plain << " s, in the sandbox " << sandboxed << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Programs, SandboxedCheck,
                         testing::Values("tarnik_probe", "kit_fault_tumble-crash_probe",
                                         "kit_fault_calcUVN-exits_probe",
                                         "kit_fault_calcUVN-hangs_probe",
                                         "kit_fault_keySpecial-noisy-stderr_probe"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
