// Tests of kit/sandbox and check_exercise --sandbox: what a program shut in the sandbox
// can reach (files, network, processes, X displays, environment, kernel settings, the
// caller's descriptors), that it runs as an unprivileged user that cannot gain powers,
// that nothing it starts outlives it, that its limits hold (the process limit too, when
// root calls it) and its exit status comes through, and that the checker judges programs
// in the sandbox exactly as it does without.
//
// The program is sandbox_snoop (SandboxSnoop.cpp), the sandbox the real one (bubblewrap),
// under real X servers, called by root as CI calls it (and by an unprivileged user, made
// with setpriv, where the tree can be reached).
#include "Process.h"
#include "SandboxHere.h"
#include "TempFolder.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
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

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

Outcome outcome(Process& p) {
    Outcome o;
    o.status = p.wait(RunSeconds);
    o.out = p.stdoutText();
    o.err = p.stderrText();
    return o;
}

// Runs sandbox_snoop WHAT ARG in the sandbox with `options` (the snoop bound read-only),
// the sandbox started by the command `caller` (as an unprivileged user, say), if any.
Outcome sandboxed(const std::vector<std::string>& options, const std::vector<std::string>& snoop,
                  const std::vector<std::string>& caller = {}) {
    std::vector<std::string> argv = caller;
    argv.insert(argv.end(), {Sandbox, "--ro", Snoop + ":" + InsideSnoop});
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.push_back(InsideSnoop);
    argv.insert(argv.end(), snoop.begin(), snoop.end());
    Process p(argv);
    return outcome(p);
}

bool isRoot() { return geteuid() == 0; }

// The uid a program in the sandbox runs as when no --user is given (kit/sandbox
// --default-user): the sandbox's own for root, the caller's for anyone else.
uid_t defaultUser() {
    Process p({Sandbox, "--default-user"});
    EXPECT_EQ(p.wait(RunSeconds), 0) << p.stderrText();
    return uid_t(std::stoul(p.stdoutText()));
}

// A uid of this test's own for --user, which no other test running at the same time has:
// the kernel counts the processes of a uid over the whole machine.
uid_t ownUser() { return defaultUser() + 1 + uid_t(getpid()); }

// The command that runs what follows it as `uid`, unprivileged.
std::vector<std::string> asUser(uid_t uid) {
    const std::string id = std::to_string(uid);
    return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--inh-caps=-all", "--"};
}

// A file of /proc, "" where it cannot be read (a process that has just ended, say).
std::string procText(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(fd);
    return text;
}

// The real uid a process runs as now; none once it has ended.
std::optional<uid_t> uidOf(pid_t pid) {
    std::istringstream status(procText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string field; status >> field;)
        if (field == "Uid:" && status >> field)
            return uid_t(std::stoul(field));
    return std::nullopt;
}

// The uid each process runs as, by pid, for the processes whose command line holds `token`
// (all with an empty token).
std::vector<std::pair<pid_t, uid_t>> processesOf(const std::string& token = "") {
    std::vector<std::pair<pid_t, uid_t>> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (!std::isdigit(static_cast<unsigned char>(name[0])) ||
            procText(entry.path() / "cmdline").find(token) == std::string::npos)
            continue;
        const pid_t pid = pid_t(std::stol(name));
        if (const std::optional<uid_t> uid = uidOf(pid))
            found.emplace_back(pid, *uid);
    }
    return found;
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
    std::vector<Place> elsewhere = {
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
    // Inside a chroot (made in a mount namespace of its own, which ends with it) holding
    // the system's /usr, /dev, a /proc and the script, for root and for another user.
    TempFolder root;
    if (isRoot()) {
        fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
        const std::string chroot =
            "root=$1; mkdir -p \"$root/usr\" \"$root/dev\" \"$root/proc\" &&"
            " mount --bind /usr \"$root/usr\" && mount --bind /dev \"$root/dev\" &&"
            " mount -t proc proc \"$root/proc\" && cp \"$2\" \"$root/sandbox\" &&"
            " for top in bin sbin lib lib32 lib64 libx32; do"
            "   if [ -L /$top ]; then ln -sfn \"$(readlink /$top)\" \"$root/$top\"; fi;"
            " done && shift 2 && exec chroot \"$@\" \"$root\" /bin/bash /sandbox --available";
        const std::vector<std::string> inChroot = {
            "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
            chroot,    "-",       root.path(),     Sandbox};
        std::vector<std::string> asAnother = inChroot;
        asAnother.push_back("--userspec=" + std::to_string(ownUser()) + ":" +
                            std::to_string(ownUser()));
        elsewhere.push_back({inChroot,
                             {},
                             "inside a chroot no sandbox can be made: bwrap cannot make a root "
                             "of its own there"});
        elsewhere.push_back({asAnother,
                             {},
                             "inside a chroot no sandbox can be made: the kernel gives a "
                             "chrooted process no user namespace"});
    }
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

// Makes `path` readable by anyone, as what a program in the sandbox reads (--ro) must be:
// it does not run as the test's user.
void readableByAll(const std::string& path) {
    fs::permissions(path,
                    fs::perms::group_read | fs::perms::others_read |
                        (fs::is_directory(path) ? fs::perms::group_exec | fs::perms::others_exec
                                                : fs::perms::none),
                    fs::perm_options::add);
}

// Makes `path` the user's that programs in the sandbox run as, as a folder they write in
// (--rw) must be.
void giveToSandbox(const std::string& path, uid_t user) {
    if (user != geteuid()) {
        ASSERT_EQ(chown(path.c_str(), user, user), 0) << path;
    }
}

TEST(Sandbox, ShowsOnlyTheSystemAndItsBindsAndWritesOnlyWhereAllowed) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    TempFolder given, readable, results;
    std::ofstream(readable / "data") << "data\n";
    readableByAll(readable.path());
    readableByAll(readable / "data");
    giveToSandbox(given.path(), defaultUser());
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

TEST(Sandbox, NothingItStartsOutlivesIt) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    const std::string token = "sandbox-daemon-" + std::to_string(getpid());
    const Outcome o = sandboxed({}, {"daemon", token});
    ASSERT_EQ(o.status, 0) << o.err;  // the daemon ran
    // bwrap passes the status on as soon as the program has ended; the kernel ends the
    // rest of the pid namespace right after, when the namespace's first process ends.
    bool left = true;
    for (int i = 0; i < 10000 && left; ++i) {
        left = !processesOf(token).empty();
        usleep(1000);
    }
    EXPECT_FALSE(left);

    // Outside, the same daemon does outlive its program: the check above can see one.
    ASSERT_EQ(unsandboxed({"daemon", token}), 0);
    const auto daemons = processesOf(token);
    EXPECT_EQ(daemons.size(), 1u);
    for (const auto& [pid, uid] : daemons)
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

// What /proc/self/status says of a program's identity, as sandbox_snoop identity prints it:
// the user (real, effective, saved, file system) and group, no other group, no capability
// in any set and no way to gain one.
std::vector<std::string> unprivileged(uid_t uid) {
    const std::string id = std::to_string(uid), ids = id + "\t" + id + "\t" + id + "\t" + id;
    const std::string none = "0000000000000000";
    return {"Uid:\t" + ids,     "Gid:\t" + ids,     "Groups:\t",
            "CapInh:\t" + none, "CapPrm:\t" + none, "CapEff:\t" + none,
            "CapBnd:\t" + none, "CapAmb:\t" + none, "NoNewPrivs:\t1"};
}

TEST(Sandbox, RunsTheProgramAsAnUnprivilegedUserThatCannotGainPowers) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    // Root's program runs as the sandbox's own user, anyone else's as its caller.
    const uid_t user = defaultUser();
    if (isRoot())
        EXPECT_NE(user, 0u);
    else
        EXPECT_EQ(user, geteuid());
    Outcome o = sandboxed({}, {"identity"});
    EXPECT_EQ(linesOf(o.out), unprivileged(user)) << o.err;
    if (!isRoot())
        return;
    o = sandboxed({"--user", std::to_string(ownUser())}, {"identity"});
    EXPECT_EQ(linesOf(o.out), unprivileged(ownUser())) << o.err;
}

// The paths of the machine a program in the sandbox could show or change: the source and
// build trees, the test's temporary folders and TMPDIR.
std::vector<std::string> hostPaths(const std::vector<std::string>& folders) {
    std::vector<std::string> paths = {SourceDir, BuildDir};
    paths.insert(paths.end(), folders.begin(), folders.end());
    // TMPDIR=/tmp names the sandbox's own /tmp as well: only another is the machine's.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp && std::string(tmp) != "/tmp" && std::string(tmp) != "/tmp/")
        paths.push_back(tmp);
    return paths;
}

// The snoop's attempts on /proc, /sys, kernel settings, descriptors and other processes, in
// a sandbox started by `caller` (as an unprivileged user, say) with the folder `given`
// bound in: nothing of the machine is writable, no descriptor of the caller's comes
// through, no process shows a path of the machine's.
void snoopFindsNothing(const std::vector<std::string>& caller, const std::string& given) {
    const std::vector<std::string> binds = {"--ro",   given + ":/given", "--cwd",
                                            "/given", "--env",           "GIVEN=yes"};

    // Only files of the sandbox's own processes open for writing (its pid namespace holds
    // no other): the kernel's settings in /proc/sys and the rest of /proc stay out of reach,
    // and /sys is not there. Of its own folder it may write some (its name, its score for
    // the out-of-memory killer), which shows that the snoop finds what is writable.
    Outcome o = sandboxed(binds, {"writable", "/proc", "/sys"}, caller);
    std::vector<std::string> written = linesOf(o.out);
    ASSERT_FALSE(written.empty()) << o.err;
    ASSERT_EQ(written[0].rfind("pid ", 0), 0u) << written[0];
    const std::string own = "/proc/" + written[0].substr(4) + "/";
    EXPECT_NE(std::find(written.begin(), written.end(), own + "comm"), written.end()) << o.out;
    for (size_t i = 1; i < written.size(); ++i) {
        const std::string& path = written[i];
        const size_t folderEnd = path.find('/', 6);
        const std::string pid = path.substr(6, folderEnd - 6);
        EXPECT_TRUE(path.rfind("/proc/", 0) == 0 && folderEnd != std::string::npos &&
                    !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos)
            << path << " is writable";
        // Root's program is not the user of the sandbox's first process, bwrap: of its
        // folder only the files the kernel takes writes to from that process alone (its
        // security attributes) or with powers the program has not (its timer slack) open.
        if (caller.empty() && isRoot() && path.rfind(own, 0) != 0) {
            EXPECT_TRUE(path.find("/attr/") != std::string::npos ||
                        path.find("/timerslack_ns") != std::string::npos)
                << path << " is writable";
        }
    }

    // The settings that once let a program run commands as root outside: each refused.
    o = sandboxed(binds, {"settings"}, caller);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "") << "written";

    // A descriptor the caller leaves open (not closed on exec) reaches a plain child...
    const int inherited = open(given.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(inherited, 0);
    ASSERT_EQ(dup2(inherited, 10), 10);
    close(inherited);
    {
        Process plain({Snoop, "descriptors"});
        EXPECT_NE(outcome(plain).out.find("10 " + given), std::string::npos);
    }
    // ...and none reaches a program in the sandbox: nothing above 2.
    o = sandboxed(binds, {"descriptors"}, caller);
    close(10);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "");

    // No process inside, the sandbox's own bwrap included, shows a path of the machine's in
    // its command line or environment; outside, this test's own command line does.
    o = sandboxed(binds, {"processes"}, caller);
    const std::vector<std::string> seen = linesOf(o.out);
    EXPECT_GE(seen.size(), 4u) << o.out;  // bwrap and the snoop, two lines each
    for (const std::string& line : seen)
        for (const std::string& path : hostPaths({given}))
            EXPECT_EQ(line.find(path), std::string::npos) << line;
    Process plain({Snoop, "processes"});
    EXPECT_NE(outcome(plain).out.find(BuildDir), std::string::npos);
}

TEST(Sandbox, SnoopFindsNothingOfTheMachineToWriteNoDescriptorAndNoHostPath) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    TempFolder given;
    readableByAll(given.path());
    snoopFindsNothing({}, given.path());
}

// At most MaxProcesses (kit/sandbox) processes of the program's user: a program of 600
// children gets fewer, and once it ends no process of that user is left on the machine
// (but `outside`, one started outside the sandbox, if any).
void processLimitHolds(const std::vector<std::string>& options,
                       const std::vector<std::string>& caller, uid_t user, pid_t outside = -1) {
    const Outcome o = sandboxed(options, {"fork", "600"}, caller);
    ASSERT_EQ(o.status, 0) << o.err;
    const int made = std::stoi(o.out);
    EXPECT_GE(made, 100);
    EXPECT_LT(made, 600);
    size_t left = 0;
    for (int i = 0; i < 1000; ++i) {
        left = 0;
        for (const auto& [pid, uid] : processesOf())
            left += uid == user && pid != outside ? 1 : 0;
        if (left == 0)
            break;
        usleep(10000);
    }
    EXPECT_EQ(left, 0u) << "processes of uid " << user << " are left";
}

// Whether process `pid` descends from one whose command line holds `token`.
bool startedBy(pid_t pid, const std::string& token) {
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        std::istringstream status(procText("/proc/" + std::to_string(pid) + "/status"));
        pid = 0;
        for (std::string field; status >> field;)
            if (field == "PPid:" && status >> pid)
                break;
        if (pid > 1 &&
            procText("/proc/" + std::to_string(pid) + "/cmdline").find(token) != std::string::npos)
            return true;
    }
    return false;
}

// Why `uid` cannot run the sandbox and the snoop (a folder above them is closed to other
// users), or "".
std::string whyUnreachable(uid_t uid) {
    std::vector<std::string> reach = asUser(uid);
    reach.insert(reach.end(), {"/bin/sh", "-c", "[ -x \"$0\" ] && [ -x \"$1\" ]", Sandbox, Snoop});
    Process p(reach);
    if (p.wait(RunSeconds) == 0)
        return "";
    return "uid " + std::to_string(uid) + " cannot reach " + Sandbox + " or " + Snoop +
           " (a folder above them is closed to other users)";
}

TEST(Sandbox, ProcessLimitHoldsForRootsProgramAndNoProcessOutsideCanBeReached) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    if (!isRoot())
        GTEST_SKIP() << "the process limit as root is this test's point: run it as root";
    // A process of the program's own user, outside the sandbox (another student's program,
    // say): it cannot be seen or signalled from inside, nor can the sandbox's first process
    // (root's bwrap), nor any other.
    const uid_t user = ownUser();
    const std::vector<std::string> options = {"--user", std::to_string(user)};
    std::vector<std::string> sleeper = asUser(user);
    sleeper.insert(sleeper.end(), {"sleep", "600"});
    Process outside(sleeper);
    for (const std::vector<std::string>& attempt : std::vector<std::vector<std::string>>{
             {"signal", std::to_string(outside.pid())}, {"signal", "1"}, {"signal-any"}})
        EXPECT_EQ(sandboxed(options, attempt).status, 1) << attempt[0];

    processLimitHolds(options, {}, user, outside.pid());
    EXPECT_TRUE(outside.running());
}

// An unprivileged caller (made with setpriv) gets the same walls with the user namespace
// bubblewrap makes: its program runs as the caller, without powers, under the same limits.
TEST(Sandbox, AnUnprivilegedCallerGetsTheSameWalls) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    if (!isRoot())
        GTEST_SKIP() << "this test makes an unprivileged caller with setpriv, which needs root";
    const uid_t user = ownUser();
    const std::vector<std::string> caller = asUser(user);
    const std::string unreachable = whyUnreachable(user);
    if (!unreachable.empty())
        GTEST_SKIP() << unreachable;
    std::vector<std::string> available = caller;
    available.insert(available.end(), {Sandbox, "--available"});
    Process here(available);
    if (here.wait(RunSeconds) != 0)
        GTEST_SKIP() << "no sandbox for an unprivileged caller here: " << here.stderrText();

    const Outcome o = sandboxed({}, {"identity"}, caller);
    EXPECT_EQ(linesOf(o.out), unprivileged(user)) << o.err;
    // A folder the caller can reach (the test's temporary folders may lie in one it cannot).
    snoopFindsNothing(caller, fs::path(Snoop).parent_path());
    processLimitHolds({}, caller, user);
}

// Each refusal of kit/sandbox: the command, run as `caller`, and the start of its message.
struct Refusal {
    std::vector<std::string> caller, options;
    std::string why;
};

TEST(Sandbox, RefusesWhatItCannotGiveSayingWhy) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    if (!isRoot())
        GTEST_SKIP() << "these refusals are root's (and an unprivileged caller's, made by root)";
    TempFolder rootsOwn;  // mode 700, root's
    const std::string user = std::to_string(ownUser());
    std::vector<Refusal> refusals = {
        {{}, {"--user", "0"}, "sandbox: --user needs a uid from 1 to 4294967294, not 0\n"},
        {{}, {"--user", "4294967295"}, "sandbox: --user needs a uid from 1 to 4294967294"},
        {{},
         {"--user", user, "--rw", rootsOwn.path() + ":/out"},
         "sandbox: --rw: uid " + user + " cannot write " + rootsOwn.path()},
        {{},
         {"--rw", rootsOwn.path() + ":/out"},
         "sandbox: --rw: uid " + std::to_string(defaultUser()) + " cannot write"},
    };
    if (whyUnreachable(ownUser()).empty())
        refusals.push_back({asUser(ownUser()), {"--user", "12345"}, "sandbox: --user needs root"});
    for (const Refusal& r : refusals) {
        const Outcome o = sandboxed(r.options, {"exit", "0"}, r.caller);
        EXPECT_EQ(o.status, 2) << r.why;
        EXPECT_EQ(o.err.substr(0, r.why.size()), r.why) << o.err;
    }
}

// check_exercise's JSON result with its times, which differ from run to run, as "-";
// `seconds` is the whole check's (the last time in the result). `sandbox` holds the
// sandbox's options (none: no sandbox), `env` the checker's variables.
std::string checked(const std::string& probe, const std::vector<std::string>& sandbox,
                    double& seconds, const Process::Environment& env = {}) {
    TempFolder dir;
    std::vector<std::string> argv = {
        BuildDir + "/check_exercise", "--probe", probe, "--quiet", "--json", dir / "result.json"};
    argv.insert(argv.end(), sandbox.begin(), sandbox.end());
    Process p(argv, BuildDir, env);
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
    const std::string expected = checked(probe, {}, plain);
    const std::string seen = checked(probe, {"--sandbox"}, sandboxed);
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

// check_exercise --sandbox --sandbox-user UID: every start of the program runs as UID, seen
// from outside while the check runs, with a report file that UID alone may write (in a
// folder only the checker may enter); and the full program passes every case as it does
// without the sandbox.
TEST(Sandbox, CheckerRunsEveryStartAsTheUserItIsGiven) {
    SKIP_WITHOUT_SANDBOX(SourceDir);
    if (!isRoot())
        GTEST_SKIP() << "--sandbox-user needs root";
    const uid_t user = ownUser();
    TempFolder tmp;  // the checker's TMPDIR, where its report folders are made
    const std::string check = std::string("--sandbox-user") + '\0' + std::to_string(user) + '\0';
    std::atomic<bool> done{false};
    std::set<uid_t> programs;
    std::set<std::string> reports;  // owner, mode; and the folder's
    std::thread watcher([&] {
        while (!done) {
            // The programs this check started (other tests' checks may run meanwhile).
            // setpriv's command line names the program too, while setpriv still runs as
            // root on its way to the user: a uid counts only when read after the command
            // line shows the program itself.
            for (const auto& process : processesOf("/program/")) {
                const pid_t pid = process.first;
                if (procText("/proc/" + std::to_string(pid) + "/cmdline").rfind("/program/", 0) ==
                        0 &&
                    startedBy(pid, check))
                    if (const std::optional<uid_t> uid = uidOf(pid))
                        programs.insert(*uid);
            }
            std::error_code ignored;
            for (const fs::directory_entry& folder : fs::directory_iterator(tmp.path(), ignored)) {
                struct stat f, r;
                if (stat(folder.path().c_str(), &f) == 0 &&
                    stat((folder.path() / "report").c_str(), &r) == 0)
                    reports.insert(std::to_string(r.st_uid) + " " +
                                   std::to_string(r.st_mode & 07777) + ", folder " +
                                   std::to_string(f.st_uid) + " " +
                                   std::to_string(f.st_mode & 07777));
            }
            usleep(5000);
        }
    });
    double plain = 0, sandboxed = 0;
    const std::string seen =
        checked("tarnik_probe", {"--sandbox", "--sandbox-user", std::to_string(user)}, sandboxed,
                {{"TMPDIR", tmp.path()}});
    done = true;
    watcher.join();
    EXPECT_EQ(seen, checked("tarnik_probe", {}, plain));
    EXPECT_EQ(programs, std::set<uid_t>{user});
    EXPECT_EQ(reports, std::set<std::string>{std::to_string(user) + " " + std::to_string(0600) +
                                             ", folder 0 " + std::to_string(0700)});
}

}  // namespace
