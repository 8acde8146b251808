// ProbeRun: one run of a probe build (probe.cpp) through the actions of a case, under the
// current X display (create a VirtualDisplay first).
//
// The program is started with the case's start in TARNIK_PROBE_START and a report file of
// its own in TARNIK_PROBE_REPORT (Camera.h); the actions are sent as real key presses and
// drags. Frames and handled inputs are known from the probe's reports, so the camera
// after an action is the one the first frame drawn after the action's input callbacks
// began with, however many frames a program draws or whether it redraws all the time.
// What goes wrong is told apart at once, not after a long time-out:
//   - the program ends or stops at start-up: where (before init, in init's calcUVN, later
//     in init, in the case's start or the first frame) is told by the reports it got to,
//     within InitTimeout seconds once init has begun;
//   - the program ends while an action is handled;
//   - an action is handled but draws no frame within FrameTimeout seconds: the f key,
//     whose redraw is the program's own, then tells a program that does not request a
//     redisplay (it draws for f) from one that hangs (it does not);
//   - an action is not handled within FrameTimeout seconds: the program hangs;
//   - an action takes longer than StepTimeout seconds as a whole (a program slow in every
//     callback), or a request to the X server gets no answer within XTimeout seconds (the
//     program holds the server grabbed, XGrabServer, and the server answers no one else):
//     the program is stopped and the run says which;
//   - the check's own time runs out (`deadline`): the program is stopped.
#pragma once

#include "Camera.h"
#include "Image.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProbeRun {
    enum Trouble { None, StartUp, Ended, NoRedisplay, Hangs, Unreadable, Slow, Grabbed, OutOfTime };
    // How far start-up got: the last report before the trouble.
    enum Stage { NotStarted, Started, SetUp, MainLoop, Drawn };
    Trouble trouble = None;
    Stage stage = NotStarted;
    int action = -1;     // the action during which the trouble came (-1: before the first)
    int status = -1;     // the exit status when the program ended
    std::string detail;  // for Unreadable: what could not be read
    // The camera at the first frame and after each action that completed. After
    // NoRedisplay, also the camera after the action that drew nothing (read at f's frame).
    std::vector<CameraState> states;
    bool havePicture = false;
    Image picture;       // the window at the end, when asked for
    double seconds = 0;  // how long the run took
};

extern const double FrameTimeout;
// The longest an action (all presses of a key, all steps of a drag) may take: a handful of
// frames each drawn within a few milliseconds, with room for a busy machine.
extern const double StepTimeout;
// The longest a request to the X server may go unanswered; the longest the checker's own
// waits in one request take is FrameTimeout.
extern const double XTimeout;
// Seconds from "started" to the main loop: init() compiles two small shaders and makes a
// few buffers, which takes well under a second.
extern const double InitTimeout;

// A run shut away from the machine by kit/sandbox: the program sees its own binary and
// the shaders beside it, read-only, in /program, the report file (in a folder only the
// checker can reach) as the one file it may write, and the X display `display` as the one
// it may reach; no network, nothing of the checker, and nothing it starts outlives the run.
// It runs as `user`, never as root.
// The limits are far above what a run needs and far below what would hurt the machine:
struct ProbeSandbox {
    int display = -1;  // the X display number (VirtualDisplay::number())
    // The uid the program runs as (kit/sandbox --user), which alone may write the report
    // file; none where the checker is not root: then it runs as the checker's own user.
    std::optional<uid_t> user;
    // Processor time of each process: a run takes at most a few seconds of it (a hang is
    // told within FrameTimeout of wall time), the start of a busy machine included.
    int cpuSeconds = 60;
    // Address space (not memory in use): Mesa's software renderer, with a thread per core,
    // maps 2.4 GB on 15 cores while it uses far less. None for a checker built with
    // AddressSanitizer, whose probes reserve terabytes.
    int memoryMB = 4096;
    // Each file written, standard output and error included, and all of /tmp: a chatty
    // program writes a few hundred KB in a run.
    int outputMB = 16;
    // A folder of shaders Mesa compiled before, copied into each run's /tmp, or none:
    // without it every run compiles the program's shaders afresh, 0.2 s more per start.
    std::string shaderCache;
};

// The sandbox for runs on X display `display` as `user` (root only; for root without one,
// the sandbox's own unprivileged user); throws std::runtime_error saying why when none can
// be made here (kit/sandbox --available).
ProbeSandbox probeSandbox(int display, std::optional<uid_t> user = std::nullopt);

// `start` is the text for TARNIK_PROBE_START (may be empty). Without `sandbox` the
// program runs as the checker's own child, in its folder, with the checker's environment.
// At `deadline` the run is stopped, wherever it is (OutOfTime).
using ProbeClock = std::chrono::steady_clock;
ProbeRun runProbe(const std::string& program, const std::string& start,
                  const std::vector<CameraAction>& actions, bool picture,
                  const ProbeSandbox* sandbox = nullptr,
                  ProbeClock::time_point deadline = ProbeClock::time_point::max());

// Runs of one program, case after case, several in one start of it: starting the program
// takes far longer than most cases. A case that ends without trouble leaves the program
// running, and the next case is handed to it (TARNIK_PROBE_NEXT, Camera.h): the probe gives
// back the globals of App.h as they were at the main loop, sets the case's start and
// redraws, so that the case starts as in a fresh start of the program. A case that ends in
// trouble (the program ended, hangs, drew nothing, held the server, ...) ends its start;
// the next case goes on in a new one, as does a case the running program does not take
// within FrameTimeout. What a program keeps of its own beyond App.h's globals (a static
// variable of the student's, say) the probe cannot give back: runAlone() runs a case in a
// start of its own, for a verdict that nothing before it can touch (CaseRun.h says when).
class ProbeRuns {
public:
    explicit ProbeRuns(std::string program, const ProbeSandbox* sandbox = nullptr,
                       ProbeClock::time_point deadline = ProbeClock::time_point::max());
    ~ProbeRuns();
    ProbeRuns(const ProbeRuns&) = delete;
    ProbeRuns& operator=(const ProbeRuns&) = delete;

    // The case in the running start when there is one that takes it, else in a new one;
    // with `picture`, the window at the end of it too. Only one start runs at a time, of
    // all ProbeRuns: keys go to the window a start gave the keyboard focus.
    ProbeRun run(const std::string& start, const std::vector<CameraAction>& actions, bool picture);
    // The case in a new start of its own; later cases may share that start.
    ProbeRun runAlone(const std::string& start, const std::vector<CameraAction>& actions,
                      bool picture);
    // Whether the last case ran in a start that an earlier case ran in first.
    bool shared() const { return shared_; }
    // Ends the running start: the next case starts the program afresh.
    void endStart();

private:
    struct Start;
    const std::string program_;
    const ProbeSandbox* const sandbox_;
    const ProbeClock::time_point deadline_;
    std::unique_ptr<Start> start_;  // the running start, or none
    bool shared_ = false;
};
