#include "ProbeRun.h"

#include "Process.h"
#include "ProgramWindow.h"
#include "TempFolder.h"
#include "XSession.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern char** environ;

const double FrameTimeout = 2.0;
const double InitTimeout = 5.0;
const double StepTimeout = 6.0;
const double XTimeout = FrameTimeout + 3.0;

namespace fs = std::filesystem;

namespace {

const double StartTimeout = 30;  // to glewInit and the window, on a busy machine
// From the main loop to the first frame: the window is shown and drawn once.
const double FirstFrameTimeout = 10;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Text of the program's, fit to be shown to a person: at most 200 bytes, every byte that
// is not printable ASCII written as \xNN (no terminal control sequence gets through).
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return text.size() > 200 ? out + "..." : out;
}

struct Stop {
    ProbeRun::Trouble trouble;
    int status;
};

// Bounds a run from a thread of its own. The run's own waits are bounded where they are,
// but a request to the X server is not: while the program holds the server grabbed, the
// server answers no one else, and the checker would wait for ever. So the watchdog stops
// the program (which ends its grab, and so the wait) when a request goes unanswered for
// XTimeout seconds, when a step takes longer than it may, or when the check's time is up,
// and keeps the reason for the run.
class Watchdog {
public:
    Watchdog(pid_t group, ProbeClock::time_point deadline)
        : group_(group), deadline_(deadline), thread_([this] { watch(); }) {}
    ~Watchdog() { stop(); }

    // Stops watching: after this the watchdog kills nothing.
    void stop() {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    // A step begins that may take `seconds` in all.
    void step(double seconds) { stepEnds_ = now() + seconds; }
    // Around every request to the X server.
    void enterX() {
        xSince_ = now();
        inX_ = true;
    }
    void leaveX() { inX_ = false; }
    bool inX() const { return inX_; }

    // Why the watchdog stopped the program; None while it has not.
    ProbeRun::Trouble fired() const { return fired_; }

private:
    void watch() {
        while (!done_ && fired_ == ProbeRun::None) {
            const double t = now();
            if (ProbeClock::now() >= deadline_)
                fired_ = ProbeRun::OutOfTime;
            else if (inX_ && t - xSince_ > XTimeout)
                fired_ = ProbeRun::Grabbed;
            else if (t > stepEnds_)
                fired_ = ProbeRun::Slow;
            else {
                usleep(20000);
                continue;
            }
            // The program leads its process group; what it started goes with it.
            ::kill(-group_, SIGKILL);
        }
    }

    const pid_t group_;
    const ProbeClock::time_point deadline_;
    std::atomic<bool> done_{false};
    std::atomic<bool> inX_{false};
    std::atomic<double> xSince_{0};
    std::atomic<double> stepEnds_{1e300};
    std::atomic<ProbeRun::Trouble> fired_{ProbeRun::None};
    std::thread thread_;
};

// Marks a request to the X server (or a run of them) for the watchdog.
class InX {
public:
    explicit InX(Watchdog& w) : w_(w), was_(w.inX()) { w_.enterX(); }
    ~InX() {
        if (!was_)
            w_.leaveX();
    }

private:
    Watchdog& w_;
    const bool was_;
};

// The opposite, inside a run of X requests: the program's own turn, e.g. a drag's wait
// for the frame of each step.
class OutOfX {
public:
    explicit OutOfX(Watchdog& w) : w_(w), was_(w.inX()) { w_.leaveX(); }
    ~OutOfX() {
        if (was_)
            w_.enterX();
    }

private:
    Watchdog& w_;
    const bool was_;
};

// The probe's report file: made empty for the run, in a folder of its own that only
// this process's user can enter, read as it grows, whole lines only. Only the program's
// user, `writer` (the checker's own user when none is given), may write it: the sandbox
// binds it in, so that user needs no way to the folder.
class Reports {
public:
    explicit Reports(std::optional<uid_t> writer) : folder_("tarnik-probe") {
        path_ = folder_ / "report";
        // Made under another name and given to its writer first, so that the report file
        // is never anyone else's.
        const std::string made = folder_ / "new";
        const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool given = fd >= 0 && (!writer || fchown(fd, *writer, *writer) == 0);
        if (fd >= 0)
            close(fd);
        if (given && rename(made.c_str(), path_.c_str()) == 0)
            in_.open(path_, std::ios::binary);
        if (!in_.is_open())
            throw std::runtime_error("cannot make the report file " + path_);
        // The cases handed over: the checker's to write, anyone's to read (they hold
        // nothing but the cases' starts, which the program is given anyway).
        nextPath_ = folder_ / "next";
        next_ = open(nextPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (next_ < 0 || fchmod(next_, 0644) != 0)
            throw std::runtime_error("cannot make the file of cases " + nextPath_);
    }
    ~Reports() { close(next_); }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;
    const std::string& path() const { return path_; }
    const std::string& nextPath() const { return nextPath_; }

    // Hands case `next.number` to the program; until it reports the case begun, what it
    // reports belongs to the case before.
    void handOver(const ProbeNext& next) {
        const std::string line = next.line();
        if (write(next_, line.data(), line.size()) != ssize_t(line.size()))
            throw std::runtime_error("cannot write the file of cases " + nextPath_);
        waitingFor_ = next.number;
        frames.clear();
    }
    // The case handed over last has begun (always, before the first hand-over).
    bool caseBegun() const { return waitingFor_ == 0; }

    // Takes in the lines written since the last call; throws Stop on an unreadable one.
    void update(ProbeRun& run) {
        in_.clear();
        char buffer[4096];
        while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0)
            pending_.append(buffer, size_t(in_.gcount()));
        in_.clear();
        for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            ProbeReport r;
            if (!ProbeReport::parse(line, r)) {
                run.detail = "unreadable report: " + printable(line);
                throw Stop{ProbeRun::Unreadable, -1};
            }
            if (!caseBegun()) {
                if (r.kind == ProbeReport::Case && r.number == waitingFor_) {
                    waitingFor_ = 0;
                    run.stage = ProbeRun::MainLoop;
                }
                continue;
            }
            if (r.kind == ProbeReport::Case) {
                continue;
            } else if (r.kind == ProbeReport::Frame) {
                frames.push_back(r);
                run.stage = ProbeRun::Drawn;
            } else {
                run.stage = r.kind == ProbeReport::Started ? ProbeRun::Started
                            : r.kind == ProbeReport::SetUp ? ProbeRun::SetUp
                                                           : ProbeRun::MainLoop;
                if (run.stage == ProbeRun::Started)
                    startedAt = now();
            }
        }
    }
    // The first frame that began after at least `inputs` input callbacks, or null.
    const ProbeReport* frameAfter(int inputs) const {
        for (const ProbeReport& f : frames)
            if (f.inputs >= inputs)
                return &f;
        return nullptr;
    }
    std::vector<ProbeReport> frames;
    double startedAt = 0;

private:
    TempFolder folder_;
    std::string path_, nextPath_;
    std::ifstream in_;
    std::string pending_;
    int next_ = -1;
    int waitingFor_ = 0;  // the case handed over that has not begun yet, or 0
};

struct Run {
    ProbeRun& run;
    Reports& reports;
    Process& process;
    XSession& x;
    Watchdog& watchdog;
    ProgramWindow& window;  // found at the start's first case
    int inputs = 0;         // input callbacks the case's actions so far have caused

    // After a wait that ran out: whether the X server still answers. A program that holds
    // it grabbed keeps every other client waiting, its own drawing included; then no
    // answer comes, and the watchdog stops the program, which ends the grab.
    void askServer() {
        InX asking(watchdog);
        x.sync();
    }

    // After a request about the window failed: the program that ended meanwhile, or is
    // ending, is told as any program that ends (Stop); one still running is not.
    void windowGone() {
        if (process.wait(FrameTimeout) != -1)
            checkRunning();
    }

    void checkRunning() {
        if (!process.running())
            throw Stop{run.states.empty() ? ProbeRun::StartUp : ProbeRun::Ended, process.wait(0)};
    }

    // Waits until the program has drawn a frame after `inputs` input callbacks; returns
    // false when none came within `timeout` seconds.
    bool waitFrame(double timeout) {
        for (const double end = now() + timeout;;) {
            reports.update(run);
            if (reports.frameAfter(inputs))
                return true;
            checkRunning();
            if (now() > end)
                return false;
            usleep(1000);
        }
    }

    // Hands the next case to the running program; false when it has not begun it within
    // FrameTimeout (it ended, or hangs, or reported something else).
    bool handOver(const ProbeNext& next) {
        watchdog.step(2 * FrameTimeout);
        reports.handOver(next);
        try {
            for (const double end = now() + FrameTimeout; !reports.caseBegun();) {
                if (!process.running() || now() > end)
                    return false;
                usleep(1000);
                reports.update(run);
            }
        } catch (const Stop&) {
            return false;
        }
        run.detail.clear();
        watchdog.step(FirstFrameTimeout + FrameTimeout);
        return true;
    }

    // The first frame of a case handed over.
    void firstFrame() {
        waitFirstFrame();
        run.states.push_back(reports.frameAfter(0)->state);
    }

    void start() {
        waitFirstFrame();
        InX asking(watchdog);
        if (!window.find(process, "Tarnik", FrameTimeout))
            throw Stop{ProbeRun::StartUp, -1};
        window.place();
        run.states.push_back(reports.frameAfter(0)->state);
    }

    void waitFirstFrame() {
        // Up to the first frame; each stage of start-up has its own time: the program's
        // own start and its window may be slow on a busy machine, init() is not.
        ProbeRun::Stage stage = run.stage;
        double stageAt = now();
        for (;;) {
            reports.update(run);
            if (run.stage == ProbeRun::Drawn)
                break;
            checkRunning();
            if (run.stage != stage) {
                stage = run.stage;
                stageAt = now();
            }
            const double allowed = stage == ProbeRun::NotStarted ? StartTimeout
                                   : stage == ProbeRun::MainLoop ? FirstFrameTimeout
                                                                 : InitTimeout;
            if (now() - stageAt > allowed) {
                askServer();
                throw Stop{ProbeRun::StartUp, -1};
            }
            usleep(2000);
        }
    }

    // One input event that must be handled (`callbacks` callbacks) and drawn; false when
    // no frame came, which nudge() then tells apart: a handler that drew nothing, or one
    // that hangs.
    bool handled(int callbacks) {
        OutOfX waiting(watchdog);
        inputs += callbacks;
        if (waitFrame(FrameTimeout))
            return true;
        askServer();
        return false;
    }

    // Sends the action and takes in the camera after it; false when some input of it drew
    // no frame.
    bool perform(const CameraAction& action) {
        watchdog.step(StepTimeout);
        InX asking(watchdog);  // handled() is the program's turn
        if (action.kind == CameraAction::Key) {
            for (int i = 0; i < action.times; ++i)
                if (!window.press(action.key, ProgramWindow::WholePress,
                                  [&](int callbacks) { return handled(callbacks); }))
                    return false;
            run.states.push_back(reports.frameAfter(inputs)->state);
            return true;
        }
        ++inputs;  // the button press draws nothing
        if (!window.drag(action.button, action.dx, action.dy, action.steps,
                         [&] { return handled(1); }))
            return false;
        // The camera after the last motion step; the release draws nothing.
        run.states.push_back(reports.frameAfter(inputs)->state);
        ++inputs;
        return true;
    }

    // After an action that drew nothing: does the program still draw for f?
    void nudge(const CameraAction& action) {
        watchdog.step(StepTimeout);
        {
            InX asking(watchdog);
            if (action.kind == CameraAction::Drag) {
                x.buttonUp(action.button);
                ++inputs;
            }
            x.keyUp("Shift_L");
            x.key("f");
        }
        ++inputs;
        if (!waitFrame(FrameTimeout)) {
            askServer();
            throw Stop{ProbeRun::Hangs, -1};
        }
        run.states.push_back(reports.frameAfter(inputs)->state);
        throw Stop{ProbeRun::NoRedisplay, -1};
    }
};

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The command that runs `path` in the sandbox, with the probe's variables `env`. The
// checker's own settings for the sanitizers and the GL driver go in too (the sanitizer
// build runs its programs with Mesa preloaded and a list of suppressed leaks), with any
// file they name outside /usr, read-only where it lies.
std::vector<std::string> inSandbox(const ProbeSandbox& sandbox, const std::string& path,
                                   const Reports& reports, Process::Environment env) {
    const std::string inside = "/program/", report = "/report/probe", next = "/report/next";
    const std::string& reportFile = reports.path();
    std::vector<std::string> argv = {TARNIK_SANDBOX};
    if (sandbox.user)
        argv.insert(argv.end(), {"--user", std::to_string(*sandbox.user)});
    argv.insert(argv.end(),
                {"--ro", path + ":" + inside + fileName(path), "--rw", reportFile + ":" + report,
                 "--ro", reports.nextPath() + ":" + next, "--display",
                 std::to_string(sandbox.display), "--cwd", inside, "--cpu",
                 std::to_string(sandbox.cpuSeconds), "--output", std::to_string(sandbox.outputMB)});
    if (sandbox.memoryMB > 0)
        argv.insert(argv.end(), {"--memory", std::to_string(sandbox.memoryMB)});
    if (!sandbox.shaderCache.empty())
        argv.insert(argv.end(), {"--ro", sandbox.shaderCache + ":/shader-cache"});
    std::istringstream shaders(TARNIK_SHADERS);
    for (std::string shader; shaders >> shader;)
        argv.insert(argv.end(), {"--ro", folderOf(path) + "/" + shader + ":" + inside + shader});
    for (auto& [name, value] : env)
        if (name == ProbeReportVariable)
            value = report;
        else if (name == ProbeNextVariable)
            value = next;
    static const char* const passed[] = {"ASAN_",  "LSAN_", "UBSAN_",   "LD_PRELOAD",
                                         "LIBGL_", "MESA_", "GALLIUM_", "LP_"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        for (const char* prefix : passed)
            if (eq != std::string::npos && entry.rfind(prefix, 0) == 0)
                env.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    struct stat file;
    for (const auto& [name, value] : env) {
        argv.insert(argv.end(), {"--env", name + "=" + value});
        std::string word;
        for (std::istringstream words(value); std::getline(words, word, ':');) {
            word.erase(0, word.find('=') + 1);
            if (word.rfind("/", 0) == 0 && word.rfind("/usr/", 0) != 0 &&
                stat(word.c_str(), &file) == 0 && S_ISREG(file.st_mode))
                argv.insert(argv.end(), {"--ro", word});
        }
    }
    // Mesa keeps its compiled shaders in MESA_SHADER_CACHE_DIR/mesa_shader_cache, here a
    // copy of the checker's own, which the shell makes before it becomes the program.
    argv.insert(argv.end(), {"--env", "MESA_SHADER_CACHE_DIR=/tmp", "--"});
    if (!sandbox.shaderCache.empty())
        argv.insert(argv.end(), {"/bin/sh", "-c",
                                 "cp -R /shader-cache /tmp/mesa_shader_cache 2>/dev/null; "
                                 "exec \"$0\""});
    argv.push_back(inside + fileName(path));
    return argv;
}

// What kit/sandbox with `options` prints; throws std::runtime_error with its reason when
// it fails.
std::string askSandbox(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {TARNIK_SANDBOX};
    argv.insert(argv.end(), options.begin(), options.end());
    Process p(argv);
    if (p.wait(60) != 0) {
        std::string why = p.stderrText();
        why = why.substr(0, why.find('\n'));
        throw std::runtime_error("no sandbox can be made here: " +
                                 (why.empty() ? Process::describeStatus(p.wait(0)) : why));
    }
    return p.stdoutText();
}

}  // namespace

ProbeSandbox probeSandbox(int display, std::optional<uid_t> user) {
    ProbeSandbox sandbox;
    sandbox.display = display;
    // Without a user given, the sandbox's own: for root an unprivileged user of its own,
    // for anyone else the checker's user, which needs no --user.
    if (!user) {
        const uid_t own = uid_t(std::stoull(askSandbox({"--default-user"})));
        if (own != geteuid())
            user = own;
    }
    sandbox.user = user;
    std::vector<std::string> check = {"--available"};
    if (user)
        check.insert(check.begin(), {"--user", std::to_string(*user)});
    askSandbox(check);
#ifdef __SANITIZE_ADDRESS__
    sandbox.memoryMB = 0;
#endif
    // The checker's own shader cache, where its user's programs have run unsandboxed.
    const char* dir = std::getenv("MESA_SHADER_CACHE_DIR");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path folder = (dir && *dir       ? fs::path(dir)
                             : cache && *cache ? fs::path(cache)
                             : home && *home   ? fs::path(home) / ".cache"
                                               : fs::path()) /
                            "mesa_shader_cache";
    std::error_code error;
    std::uintmax_t bytes = 0;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file(error))
            bytes += it->file_size(error);
    if (!error && bytes > 0 && bytes <= std::uintmax_t(sandbox.outputMB) * 1024 * 1024 / 2)
        sandbox.shaderCache = folder.string();
    return sandbox;
}

// One start of the program, which runs one case after another until one ends in trouble.
struct ProbeRuns::Start {
    Start(const std::string& program, const std::string& start, const ProbeSandbox* sandbox,
          ProbeClock::time_point deadline)
        : reports(sandbox ? sandbox->user : std::nullopt),
          process(launch(program, start, sandbox, reports, x)),
          watchdog(process.pid(), deadline) {}
    ~Start() {
        watchdog.stop();
        process.kill();
    }

    // The program, watched for its window from before it starts.
    static Process launch(const std::string& program, const std::string& start,
                          const ProbeSandbox* sandbox, const Reports& reports, XSession& x) {
        x.watchNewWindows();
        Process::Environment env = {{ProbeReportVariable, reports.path()},
                                    {ProbeNextVariable, reports.nextPath()}};
        if (!start.empty())
            env.emplace_back(ProbeStartVariable, start);
        const std::string path = programFile(program);
        // The shaders lie next to the program.
        return sandbox ? Process(inSandbox(*sandbox, path, reports, env))
                       : Process({path}, folderOf(path), env);
    }

    // The next case in this start: its first, or one handed over. False when the program
    // did not take a case handed over: then the case has not begun, and this start is over.
    bool runCase(ProbeRun& run, const std::string& start, const std::vector<CameraAction>& actions,
                 bool picture) {
        Run r{run, reports, process, x, watchdog, window};
        const bool first = cases++ == 0;
        if (first) {
            // Start-up bounds each of its stages itself; this is the bound of them all.
            watchdog.step(StartTimeout + 2 * InitTimeout + FirstFrameTimeout + FrameTimeout);
        } else if (!r.handOver({cases, inputs, start})) {
            ended = true;
            return false;
        }
        perform(r, actions, first);
        ended = run.trouble != ProbeRun::None;
        if (picture && window.id() && process.running())
            capture(run);
        inputs = r.inputs;
        // Between cases the program only waits: no step of it is under way.
        watchdog.step(1e9);
        return true;
    }

    Reports reports;
    XSession x;
    Process process;
    Watchdog watchdog;
    ProgramWindow window{x};
    int cases = 0;       // begun in this start
    int inputs = 0;      // the input callbacks of the last case
    bool ended = false;  // by trouble: no further case runs here

private:
    void perform(Run& r, const std::vector<CameraAction>& actions, bool first) {
        ProbeRun& run = r.run;
        try {
            try {
                if (first)
                    r.start();
                else
                    r.firstFrame();
                for (size_t i = 0; i < actions.size(); ++i) {
                    run.action = int(i);
                    if (!r.perform(actions[i]))
                        r.nudge(actions[i]);
                }
                run.action = -1;
            } catch (const std::runtime_error&) {
                // A request about the window failed: if the program has ended (its window
                // went with it), that is the run's trouble; else the checker's own.
                r.windowGone();
                throw;
            }
        } catch (const Stop& stop) {
            // What the watchdog stopped ended as a program ends; the watchdog knows why.
            run.trouble = watchdog.fired() != ProbeRun::None ? watchdog.fired() : stop.trouble;
            run.status = stop.status;
            // A program that stopped while it was handled leaves no key or button held down
            // on the X server, which the next run shares.
            watchdog.step(FrameTimeout);
            InX asking(watchdog);
            if (run.action >= 0 && actions[size_t(run.action)].kind == CameraAction::Drag)
                x.buttonUp(actions[size_t(run.action)].button);
            x.keyUp("Shift_L");
        }
    }

    void capture(ProbeRun& run) {
        watchdog.step(2 * FrameTimeout);
        try {
            InX asking(watchdog);
            x.settle(window.id(), 0.1, FrameTimeout);
            run.picture = x.capture(window.id());
            run.havePicture = true;
        } catch (const std::exception&) {
            // The window is gone: no picture.
        }
    }
};

ProbeRuns::ProbeRuns(std::string program, const ProbeSandbox* sandbox,
                     ProbeClock::time_point deadline)
    : program_(std::move(program)), sandbox_(sandbox), deadline_(deadline) {}

ProbeRuns::~ProbeRuns() = default;

ProbeRun ProbeRuns::run(const std::string& start, const std::vector<CameraAction>& actions,
                        bool picture) {
    if (start_ && !start_->ended) {
        const double began = now();
        ProbeRun run;
        if (start_->runCase(run, start, actions, picture)) {
            shared_ = true;
            run.seconds = now() - began;
            return run;
        }
    }
    return runAlone(start, actions, picture);
}

ProbeRun ProbeRuns::runAlone(const std::string& start, const std::vector<CameraAction>& actions,
                             bool picture) {
    const double began = now();
    start_.reset();
    start_ = std::make_unique<Start>(program_, start, sandbox_, deadline_);
    ProbeRun run;
    start_->runCase(run, start, actions, picture);
    shared_ = false;
    run.seconds = now() - began;
    return run;
}

void ProbeRuns::endStart() { start_.reset(); }

ProbeRun runProbe(const std::string& program, const std::string& start,
                  const std::vector<CameraAction>& actions, bool picture,
                  const ProbeSandbox* sandbox, ProbeClock::time_point deadline) {
    return ProbeRuns(program, sandbox, deadline).runAlone(start, actions, picture);
}
