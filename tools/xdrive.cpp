// xdrive: runs a program under a virtual X display and drives it from the command line,
// for scripts. See usage() below, or run "xdrive --help".
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const Usage = R"(usage: xdrive [OPTIONS] -- PROGRAM [ARGS...] -- ACTION...
       xdrive --probe-display

Starts PROGRAM (in the working directory given by --cwd) under a private Xvfb, waits
for its window and its first frame, moves the window to (0, 0), gives it the keyboard
focus and runs the ACTIONs in order, each waiting for the frames it causes.

Options:
  --cwd DIR          working directory of the program (default: the current one)
  --use-display      use the current DISPLAY instead of a private Xvfb
  --title TEXT       title of the window to wait for (default: Tarnik)
  --timeout SECONDS  longest wait for a window, a frame or the exit (default: 60); a step
                     that waits for N frames gives up after N + 2 times this
  --show-output      copy the program's standard output and error to xdrive's at the end
                     (its standard error is shown anyway when something failed)
  --quiet            print neither the PNG files nor the exit status, unless it failed
  --probe-display    only check that the current DISPLAY can be opened (exit status 0)
  --help             show this text

Actions:
  key:NAME[*N]          press an X key (f, F, r, Up, Right, Insert, Prior, Home, ...) N
                        times; key:q, key:Q and key:Escape quit: xdrive waits for the exit
  drag:BUTTON:DX:DY[:STEPS]
                        drag with left, middle or right from the window centre by DX, DY
                        pixels in STEPS motion steps (default 10)
  resize:WIDTHxHEIGHT   resize the window
  shot:FILE.png         save the window's pixels as PNG and print the file name

Every action is checked before the program starts: counts from 1 to 10000, drags of at
most 10000 pixels each way (not 0, 0) in 1 to 1000 steps, window sizes from 1 to 16384
and within the screen, and a quit key only as the last action.

Prints the PNG files it wrote and the program's exit status (not with --quiet). Exits with
0 when every action worked and the program either exited with status 0 or was still
running at the end (it is then killed); with 2 for a mistake in the command line (one line
says which part); otherwise with 1.

Example:
  xdrive --cwd build -- ./tarnik -- key:f*10 drag:left:40:0 shot:/tmp/a.png resize:800x400 key:q
)";

// Bounds on what an action may ask for, so that a typing error cannot start an endless
// run or a window the driver cannot draw.
const int MaxPresses = 10000;     // presses in one key action
const int MaxDistance = 10000;    // pixels a drag moves along x or along y
const int MaxSteps = 1000;        // motion steps of one drag
const int MaxWindowSide = 16384;  // pixels; a resize also has to fit on the screen
const double MaxTimeout = 86400;  // seconds

// A mistake in the command line: xdrive says what is wrong with which part and exits with 2
// before it starts anything.
struct UsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// `text` as a whole number from `low` to `high`; `what` names it in the message.
int wholeNumber(const std::string& text, long low, long high, const std::string& what) {
    const std::string range = std::to_string(low) + " to " + std::to_string(high);
    size_t digits = text.size();
    if (!text.empty() && text[0] == '-')
        --digits;
    const bool whole =
        digits > 0 && digits <= 9 &&
        text.find_first_not_of("0123456789", text[0] == '-' ? 1 : 0) == std::string::npos;
    const long value = whole ? std::stol(text) : 0;
    if (!whole || value < low || value > high)
        throw UsageError(what + " must be a whole number from " + range + ", not \"" + text + "\"");
    return int(value);
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

int parseButton(const std::string& name) {
    if (name == "left")
        return LeftButton;
    if (name == "middle")
        return MiddleButton;
    if (name == "right")
        return RightButton;
    throw UsageError("the button must be left, middle or right, not \"" + name + "\"");
}

bool isQuitKey(const std::string& key) { return key == "q" || key == "Q" || key == "Escape"; }

// One action of the command line, read and checked before the program starts.
struct Action {
    enum Verb { Key, Quit, Drag, Resize, Shot };
    Verb verb = Key;
    std::string text;                            // as given, for messages
    std::string key;                             // Key, Quit: the key's name
    int times = 1;                               // Key
    int button = 0, dx = 0, dy = 0, steps = 10;  // Drag
    int width = 0, height = 0;                   // Resize
    std::string file;                            // Shot
};

Action parseAction(const std::string& text) {
    Action a;
    a.text = text;
    const size_t colon = text.find(':');
    const std::string verb = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (verb == "key" && !rest.empty()) {
        const size_t star = rest.find('*');
        a.key = rest.substr(0, star);
        if (a.key.empty())
            throw UsageError("key needs a key name");
        if (star != std::string::npos)
            a.times = wholeNumber(rest.substr(star + 1), 1, MaxPresses, "the count");
        if (isQuitKey(a.key)) {
            if (a.times != 1)
                throw UsageError(
                    "a quit key ends the program: it cannot be pressed more than once");
            a.verb = Action::Quit;
        }
    } else if (verb == "drag") {
        const std::vector<std::string> p = split(rest, ':');
        if (p.size() != 3 && p.size() != 4)
            throw UsageError("drag needs BUTTON:DX:DY[:STEPS]");
        a.verb = Action::Drag;
        a.button = parseButton(p[0]);
        a.dx = wholeNumber(p[1], -MaxDistance, MaxDistance, "DX");
        a.dy = wholeNumber(p[2], -MaxDistance, MaxDistance, "DY");
        if (p.size() == 4)
            a.steps = wholeNumber(p[3], 1, MaxSteps, "STEPS");
        if (a.dx == 0 && a.dy == 0)
            throw UsageError("a drag by 0, 0 moves nothing");
    } else if (verb == "resize") {
        const std::vector<std::string> p = split(rest, 'x');
        if (p.size() != 2)
            throw UsageError("resize needs WIDTHxHEIGHT");
        a.verb = Action::Resize;
        a.width = wholeNumber(p[0], 1, MaxWindowSide, "WIDTH");
        a.height = wholeNumber(p[1], 1, MaxWindowSide, "HEIGHT");
    } else if (verb == "shot" && !rest.empty()) {
        a.verb = Action::Shot;
        a.file = rest;
    } else {
        throw UsageError("unknown action (see --help)");
    }
    return a;
}

// Reads every action; a quit key has to be the last one, since nothing can follow it.
std::vector<Action> parseActions(const std::vector<std::string>& texts) {
    std::vector<Action> actions;
    for (const std::string& text : texts) {
        if (!actions.empty() && actions.back().verb == Action::Quit)
            throw UsageError(text + ": comes after " + actions.back().text +
                             ", which ends the program");
        try {
            actions.push_back(parseAction(text));
        } catch (const UsageError& e) {
            throw UsageError(text + ": " + e.what());
        }
    }
    return actions;
}

double parseTimeout(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE || !(seconds > 0) || seconds > MaxTimeout)
        throw UsageError("--timeout must be a number of seconds above 0 and at most " +
                         std::to_string(int(MaxTimeout)) + ", not \"" + text + "\"");
    return seconds;
}

// With --quiet, only failures are reported.
bool quiet = false;

// Every wait of xdrive's own is bounded by --timeout, but a request to the X server is not:
// while another client holds the server grabbed (XGrabServer), the server answers no one
// else, and xdrive would wait for ever. The watchdog bounds each step as a whole: a step
// that waits for N frames may take N + 2 time-outs; past that, it names the step, ends
// xdrive and with it the program and the private X server (both die with their parent).
class Watchdog {
public:
    explicit Watchdog(double timeout) : timeout_(timeout), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // The step now running, `what`, and how many frames it may wait for.
    void step(const std::string& what, int frames) {
        std::lock_guard<std::mutex> lock(mutex_);
        what_ = what;
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(timeout_ * (frames + 2)));
        wake_.notify_one();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (what_.empty()) {
                wake_.wait(lock);
            } else if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout &&
                       std::chrono::steady_clock::now() >= deadline_ && !done_) {
                std::cerr << "xdrive: " << what_ << ": no answer from the X server or the program "
                          << "in time (is the server grabbed?); giving up" << std::endl;
                std::_Exit(1);
            }
        }
    }

    const double timeout_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::string what_;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

// The frames an action may wait for, for the watchdog.
int framesWaitedFor(const Action& a) {
    switch (a.verb) {
        case Action::Key:
            return 2 * a.times;  // a shifted key draws twice
        case Action::Drag:
            return a.steps;
        default:
            return 1;
    }
}

void run(TarnikApp& app, const Action& a) {
    switch (a.verb) {
        case Action::Key:
            app.press(a.key, a.times);
            break;
        case Action::Quit:
            if (app.quit(a.key) < 0)
                throw std::runtime_error("the program did not exit after key:" + a.key);
            break;
        case Action::Drag:
            app.drag(a.button, a.dx, a.dy, a.steps);
            break;
        case Action::Resize: {
            Display* display = app.x().display();
            const int screenWidth = DisplayWidth(display, DefaultScreen(display));
            const int screenHeight = DisplayHeight(display, DefaultScreen(display));
            if (a.width > screenWidth || a.height > screenHeight)
                throw UsageError("the window cannot be larger than the screen, " +
                                 std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
            app.resize(a.width, a.height);
            break;
        }
        case Action::Shot:
            app.shot().writePng(a.file);
            if (!quiet)
                std::cout << a.file << std::endl;
            break;
    }
}

// Runs the actions and reports how the program ended; returns xdrive's exit status.
int drive(TarnikApp& app, const std::vector<Action>& actions, Watchdog& watchdog) {
    for (const Action& action : actions) {
        watchdog.step(action.text, framesWaitedFor(action));
        try {
            if (action.verb != Action::Quit && !app.running())
                throw std::runtime_error("the program has already ended");
            run(app, action);
        } catch (const std::exception& e) {
            std::cerr << "xdrive: " << action.text << ": " << e.what() << "\n";
            return dynamic_cast<const UsageError*>(&e) ? 2 : 1;
        }
    }
    watchdog.step("the end of the program", 1);
    if (app.running()) {
        if (!quiet)
            std::cout << "xdrive: the program was still running; killed it" << std::endl;
        return 0;
    }
    const int status = app.waitExit();
    if (status != 0)
        std::cerr << "xdrive: the program exited with status " << status << std::endl;
    else if (!quiet)
        std::cout << "xdrive: the program exited with status " << status << std::endl;
    return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    TarnikOptions options;
    bool useDisplay = false;
    bool showOutput = false;
    size_t i = 0;
    for (; i < args.size() && args[i] != "--"; ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            std::cout << Usage;
            return 0;
        } else if (a == "--probe-display") {
            Display* display = XOpenDisplay(nullptr);
            if (display)
                XCloseDisplay(display);
            return display ? 0 : 1;
        } else if (a == "--use-display") {
            useDisplay = true;
        } else if (a == "--show-output") {
            showOutput = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--cwd" && hasValue) {
            options.workingDir = args[++i];
        } else if (a == "--title" && hasValue) {
            options.title = args[++i];
        } else if (a == "--timeout" && hasValue) {
            try {
                options.timeout = parseTimeout(args[++i]);
            } catch (const UsageError& e) {
                std::cerr << "xdrive: " << e.what() << "\n";
                return 2;
            }
        } else {
            std::cerr << "xdrive: unknown option " << a << " (see --help)\n";
            return 2;
        }
    }
    std::vector<std::string> command;
    for (++i; i < args.size() && args[i] != "--"; ++i)
        command.push_back(args[i]);
    if (command.empty()) {
        std::cerr << "xdrive: no program given (see --help)\n";
        return 2;
    }
    std::vector<Action> actions;
    try {
        actions = parseActions({args.begin() + std::min(i + 1, args.size()), args.end()});
    } catch (const UsageError& e) {
        std::cerr << "xdrive: " << e.what() << "\n";
        return 2;
    }
    if (options.workingDir.empty())
        options.workingDir = ".";
    options.args.assign(command.begin() + 1, command.end());

    Watchdog watchdog(options.timeout);
    try {
        // Start-up waits for a window, the first frame and the frames settling.
        watchdog.step("start-up", 3);
        std::unique_ptr<VirtualDisplay> display;
        if (!useDisplay)
            display = std::make_unique<VirtualDisplay>();
        // A bare name is looked up in the working directory, not in the build folder.
        const std::string program =
            command[0].find('/') == std::string::npos ? "./" + command[0] : command[0];
        TarnikApp app(program, options);
        const int status = drive(app, actions, watchdog);
        if (showOutput)
            std::cout << app.stdoutText() << std::flush;
        if (showOutput || status != 0)
            std::cerr << app.stderrText() << std::flush;
        return status;
    } catch (const std::exception& e) {
        std::cerr << "xdrive: " << e.what() << "\n";
        return 1;
    }
}
