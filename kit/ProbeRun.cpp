#include "ProbeRun.h"

#include "Process.h"
#include "XSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unistd.h>

const double FrameTimeout = 2.0;
const double InitTimeout = 5.0;

namespace {

const double StartTimeout = 30;  // to glewInit and the window, on a busy machine
// From the main loop to the first frame: the window is shown and drawn once.
const double FirstFrameTimeout = 10;

struct Stop {
    ProbeRun::Trouble trouble;
    int status;
};

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The probe's report file: made empty for the run, read as it grows, whole lines only.
class Reports {
public:
    Reports() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnik-probe-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            throw std::runtime_error("cannot make a report file in " + pattern);
        close(fd);
        path_ = pattern;
        in_.open(path_, std::ios::binary);
    }
    ~Reports() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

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
                run.detail = "unreadable report: " + line;
                throw Stop{ProbeRun::Unreadable, -1};
            }
            if (r.kind == ProbeReport::Frame) {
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
    std::string path_;
    std::ifstream in_;
    std::string pending_;
};

struct Run {
    ProbeRun& run;
    Reports& reports;
    Process& process;
    XSession& x;
    Window window = 0;
    int inputs = 0;  // input callbacks the actions so far have caused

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

    void start() {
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
            if (now() - stageAt > allowed)
                throw Stop{ProbeRun::StartUp, -1};
            usleep(2000);
        }
        window = x.findWindow("Tarnik", FrameTimeout);
        if (!window)
            throw Stop{ProbeRun::StartUp, -1};
        // Without a window manager freeglut leaves the window at (-1, -1), one pixel off
        // the screen, where it cannot be read back or pointed at.
        x.moveWindow(window, 0, 0);
        x.focus(window);
        run.states.push_back(reports.frameAfter(0)->state);
    }

    // One input event that must be handled (`callbacks` callbacks) and drawn.
    void handled(int callbacks) {
        inputs += callbacks;
        // No frame: nudge() tells a handler that drew nothing from one that hangs.
        if (!waitFrame(FrameTimeout))
            throw Stop{ProbeRun::NoRedisplay, -1};
    }

    void perform(const CameraAction& action) {
        if (action.kind == CameraAction::Key) {
            // freeglut reports a Shift key to the special-key callback too.
            const int callbacks = x.needsShift(action.key) ? 2 : 1;
            for (int i = 0; i < action.times; ++i) {
                x.key(action.key);
                handled(callbacks);
            }
        } else {
            const Geometry g = x.geometry(window);
            const int x0 = g.width / 2, y0 = g.height / 2;
            ++inputs;  // the button press draws nothing
            x.drag(window, action.button, x0, y0, x0 + action.dx, y0 + action.dy, action.steps,
                   [&] { handled(1); });
            // The camera after the last motion step; the release draws nothing.
            run.states.push_back(reports.frameAfter(inputs)->state);
            ++inputs;
            return;
        }
        run.states.push_back(reports.frameAfter(inputs)->state);
    }

    // After an action that drew nothing: does the program still draw for f?
    void nudge(const CameraAction& action) {
        if (action.kind == CameraAction::Drag) {
            x.buttonUp(action.button);
            ++inputs;
        }
        x.keyUp("Shift_L");
        x.key("f");
        ++inputs;
        if (!waitFrame(FrameTimeout))
            throw Stop{ProbeRun::Hangs, -1};
        run.states.push_back(reports.frameAfter(inputs)->state);
        throw Stop{ProbeRun::NoRedisplay, -1};
    }
};

std::string inBuildFolder(const std::string& program) {
    return program.find('/') == std::string::npos ? std::string(TARNIK_BUILD_DIR) + "/" + program
                                                  : program;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ProbeRun runProbe(const std::string& program, const std::string& start,
                  const std::vector<CameraAction>& actions, bool picture) {
    const double began = now();
    ProbeRun run;
    Reports reports;
    XSession x;
    x.watchNewWindows();
    Process::Environment env = {{ProbeReportVariable, reports.path()}};
    if (!start.empty())
        env.emplace_back(ProbeStartVariable, start);
    const std::string path = inBuildFolder(program);
    // The shaders lie next to the program.
    Process process({path}, folderOf(path), env);
    Run r{run, reports, process, x};
    try {
        r.start();
        for (size_t i = 0; i < actions.size(); ++i) {
            run.action = int(i);
            try {
                r.perform(actions[i]);
            } catch (const Stop& stop) {
                if (stop.trouble != ProbeRun::NoRedisplay)
                    throw;
                r.nudge(actions[i]);
            }
        }
        run.action = -1;
    } catch (const Stop& stop) {
        run.trouble = stop.trouble;
        run.status = stop.status;
        // A program that stopped while it was handled leaves no key or button held down
        // on the X server, which the next run shares.
        if (run.action >= 0 && actions[size_t(run.action)].kind == CameraAction::Drag)
            x.buttonUp(actions[size_t(run.action)].button);
        x.keyUp("Shift_L");
    }
    if (picture && r.window && process.running()) {
        try {
            x.settle(r.window, 0.1, FrameTimeout);
            run.picture = x.capture(r.window);
            run.havePicture = true;
        } catch (const std::exception&) {
            // The window is gone: no picture.
        }
    }
    process.kill();
    run.seconds = now() - began;
    return run;
}
