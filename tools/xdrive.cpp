// xdrive: runs a program under a virtual X display and drives it from the command line,
// for scripts. See usage() below, or run "xdrive --help".
#include "Image.h"
#include "Process.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* const Usage = R"(usage: xdrive [OPTIONS] -- PROGRAM [ARGS...] -- ACTION...
       xdrive --probe-display

Starts PROGRAM (in the working directory given by --cwd) under a private Xvfb, waits
for its window and its first frame, moves the window to (0, 0), gives it the keyboard
focus and runs the ACTIONs in order, each waiting for the frames it causes. Whatever
the program started ends with it: processes it leaves running are ended and named.

Options:
  --cwd DIR          working directory of the program (default: the current one)
  --use-display      use the current DISPLAY instead of a private Xvfb
  --title TEXT       title of the window to wait for (default: Tarnik)
  --timeout SECONDS  longest wait for a window, a frame or the exit, from 1 to 86400
                     (default: 60); a step that waits for N frames gives up after
                     N + 2 times this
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
  shot:FILE.png         save the window's pixels as PNG and print the file name; FILE is
                        a new file or a regular one, which the picture replaces whole

Every action is checked before the program starts: key names X knows, counts from 1 to
10000, drags of at most 10000 pixels each way (not 0, 0) in 1 to 1000 steps, window sizes
from 1 to 16384 and within the screen, a FILE in an existing folder that is no FIFO,
device, link or folder, and a quit key only as the last action.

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
const double MinTimeout = 1;      // seconds: no window and no first frame come faster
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

// Refuses a key name X does not know, naming the X name of a character typed instead
// ("!" is "exclam").
void checkKeyName(const std::string& name) {
    if (XStringToKeysym(name.c_str()) != NoSymbol)
        return;
    std::string hint;
    const unsigned char c = static_cast<unsigned char>(name[0]);
    if (name.size() == 1 && c >= 0x20 && c < 0x7f)
        if (const char* xName = XKeysymToString(KeySym(c)))
            hint = std::string(" (X calls the key \"") + xName + "\")";
    throw UsageError("unknown key name \"" + name + "\"" + hint);
}

// `text` fit for a terminal: control characters, DEL and bytes that are not UTF-8 are
// shown as \xNN, so that a stray escape sequence in an argument cannot act on it.
std::string shown(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
        const unsigned char c = byte(0);
        size_t length = c < 0x80                 ? 1
                        : c >= 0xc2 && c < 0xe0  ? 2
                        : c >= 0xe0 && c < 0xf0  ? 3
                        : c >= 0xf0 && c <= 0xf4 ? 4
                                                 : 0;
        bool fine = length > 0 && i + length <= text.size();
        for (size_t k = 1; fine && k < length; ++k)
            fine = (byte(k) & 0xc0) == 0x80;
        if (fine && length == 1)
            fine = c >= 0x20 && c != 0x7f;
        if (fine && length == 2 && c == 0xc2)
            fine = byte(1) >= 0xa0;  // U+0080 to U+009F are control characters too
        if (!fine) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
            length = 1;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

// Set once xdrive is being ended (by a signal, or by the watchdog): what fails after that
// fails because of it, and goes unsaid.
std::atomic<bool> ending{false};

// Prints a message on standard error: its first line as shown() makes it, the lines after
// it (the program's own standard error, when it failed) as they are.
void complain(const std::string& message) {
    if (ending)
        return;
    const size_t end = message.find('\n');
    std::cerr << "xdrive: " << shown(message.substr(0, end));
    if (end != std::string::npos)
        std::cerr << message.substr(end);
    std::cerr << "\n" << std::flush;
}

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
        checkKeyName(a.key);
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
        const std::string problem = Image::whyNotWritable(a.file);
        if (!problem.empty())
            throw UsageError(problem);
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
    if (text.empty() || *end != '\0' || errno == ERANGE || !(seconds >= MinTimeout) ||
        seconds > MaxTimeout)
        throw UsageError("--timeout must be a number of seconds from " +
                         std::to_string(int(MinTimeout)) + " to " +
                         std::to_string(int(MaxTimeout)) + ", not \"" + text + "\"");
    return seconds;
}

// A resize beyond the screen of the private X server, whose size is known beforehand.
void checkFitsTheScreen(const std::vector<Action>& actions) {
    for (const Action& a : actions)
        if (a.verb == Action::Resize &&
            (a.width > VirtualDisplay::ScreenWidth || a.height > VirtualDisplay::ScreenHeight))
            throw UsageError(a.text + ": the window cannot be larger than the screen, " +
                             std::to_string(VirtualDisplay::ScreenWidth) + "x" +
                             std::to_string(VirtualDisplay::ScreenHeight));
}

// What xdrive writes to standard output is checked line by line: the first error (a full
// disk, a closed pipe) is kept, told at the end, and makes the exit status 1.
int outputError = 0;
void say(const std::string& text) {
    std::cout << text << std::flush;
    if (!std::cout && outputError == 0)
        outputError = errno != 0 ? errno : EIO;
}

// The private X server, once it runs: ending xdrive early ends everything else it
// started, but lets the server end itself (it removes its lock file and socket then).
std::atomic<pid_t> serverPid{0};

// Ends every process xdrive started but the X server, and what those started, at once.
void endEverything() {
    ending = true;
    Process::endOrphans({serverPid.load()});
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
                complain(what_ + ": no answer from the X server or the program in time (is the " +
                         "server grabbed?); giving up");
                endEverything();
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
            const Geometry screen = app.x().screen();  // of --use-display's server
            if (a.width > screen.width || a.height > screen.height)
                throw UsageError("the window cannot be larger than the screen, " +
                                 std::to_string(screen.width) + "x" +
                                 std::to_string(screen.height));
            app.resize(a.width, a.height);
            break;
        }
        case Action::Shot:
            app.shot().writePng(a.file);
            if (!quiet)
                say(a.file + "\n");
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
            // A write that failed may have failed for a limit set on xdrive (TarnikApp's
            // own errors name them already).
            const std::string limits = Process::tightLimits();
            const bool named = dynamic_cast<const TarnikAppError*>(&e) ||
                               dynamic_cast<const std::invalid_argument*>(&e);
            complain(action.text + ": " + e.what() +
                     (limits.empty() || named ? "" : " (" + limits + ")"));
            // A mistake in the action that only the X server can find (a key name with no
            // key on its keyboard) is a mistake in the command line all the same.
            return dynamic_cast<const std::invalid_argument*>(&e) ? 2 : 1;
        }
    }
    watchdog.step("the end of the program", 1);
    if (app.running()) {
        if (!quiet)
            say("xdrive: the program was still running; killed it\n");
        return 0;
    }
    const int status = app.waitExit();
    if (status != 0)
        complain("the program exited with status " + std::to_string(status));
    else if (!quiet)
        say("xdrive: the program exited with status 0\n");
    return status == 0 ? 0 : 1;
}

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed. Otherwise the next
// file or connection opened takes it: with standard error closed, the X connection became
// descriptor 2 and a message went into the X protocol stream, which hung the run.
void occupyStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) < 0)
            std::_Exit(1);
}

// Ctrl-C, kill and a closed terminal (SIGINT, SIGTERM, SIGHUP) end xdrive as they would,
// but first whatever the program started: every thread blocks them (threads started later
// inherit that), and one thread waits for them. Started before any other thread.
void endEverythingOnSignals() {
    static sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        endEverything();
        std::signal(signal, SIG_DFL);  // then die of the signal itself, as its sender expects
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        raise(signal);
        std::_Exit(128 + signal);
    }).detach();
}

// A file-size limit (ulimit -f) ends a process that writes past it, with no word. Caught,
// the write fails instead, and xdrive says so; exec sets the handler back for its children.
void onFileTooLarge(int) {}

// What the command line asks for.
struct CommandLine {
    TarnikOptions options;
    bool useDisplay = false;
    bool showOutput = false;
    std::vector<std::string> command;  // the program and its arguments
    std::vector<Action> actions;
};

// Reads the options, up to the first "--" (left at `i`), into `line`. Returns the exit
// status when xdrive is to end at once: --help, --probe-display or a mistake.
std::optional<int> readOptions(const std::vector<std::string>& args, size_t& i, CommandLine& line) {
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
            line.useDisplay = true;
        } else if (a == "--show-output") {
            line.showOutput = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--cwd" && hasValue) {
            line.options.workingDir = args[++i];
        } else if (a == "--title" && hasValue) {
            line.options.title = args[++i];
        } else if (a == "--timeout" && hasValue) {
            try {
                line.options.timeout = parseTimeout(args[++i]);
            } catch (const UsageError& e) {
                complain(e.what());
                return 2;
            }
        } else if (a == "--cwd" || a == "--title" || a == "--timeout") {
            complain(a + " needs a value (see --help)");
            return 2;
        } else {
            complain("unknown option " + a + " (see --help)");
            return 2;
        }
    }
    return std::nullopt;
}

// Reads the whole command line into `line` and checks every action. Returns the exit
// status when xdrive is to end at once, as readOptions.
std::optional<int> readCommandLine(const std::vector<std::string>& args, CommandLine& line) {
    size_t i = 0;
    if (const std::optional<int> status = readOptions(args, i, line))
        return status;
    for (++i; i < args.size() && args[i] != "--"; ++i)
        line.command.push_back(args[i]);
    if (line.command.empty()) {
        complain("no program given (see --help)");
        return 2;
    }
    try {
        line.actions = parseActions({args.begin() + std::min(i + 1, args.size()), args.end()});
        if (!line.useDisplay)
            checkFitsTheScreen(line.actions);
    } catch (const UsageError& e) {
        complain(e.what());
        return 2;
    }
    if (line.options.workingDir.empty())
        line.options.workingDir = ".";
    line.options.args.assign(line.command.begin() + 1, line.command.end());
    return std::nullopt;
}

// Starts the X server (unless --use-display) and the program, runs the actions and shows
// the program's output as asked; returns xdrive's exit status.
int startAndDrive(const CommandLine& line, Watchdog& watchdog) {
    try {
        // Start-up waits for a window, the first frame and the frames settling.
        watchdog.step("start-up", 3);
        std::unique_ptr<VirtualDisplay> display;
        if (!line.useDisplay) {
            display = std::make_unique<VirtualDisplay>();
            serverPid = display->pid();
        }
        // A bare name is looked up in the working directory, not in the build folder.
        const std::string& name = line.command[0];
        const std::string program = name.find('/') == std::string::npos ? "./" + name : name;
        TarnikApp app(program, line.options);
        const int status = drive(app, line.actions, watchdog);
        if (line.showOutput)
            say(app.stdoutText());
        if (line.showOutput || status != 0)
            std::cerr << app.stderrText() << std::flush;
        return status;
    } catch (const std::exception& e) {
        complain(e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    occupyStandardDescriptors();
    endEverythingOnSignals();
    std::signal(SIGXFSZ, onFileTooLarge);
    Process::adoptOrphans();
    CommandLine line;
    if (const std::optional<int> status = readCommandLine({argv + 1, argv + argc}, line))
        return *status;
    Watchdog watchdog(line.options.timeout);
    const int status = startAndDrive(line, watchdog);
    // The program and the X server have ended; what the program started may still run.
    watchdog.step("ending what the program left running", 1);
    for (const std::string& process : Process::endOrphans())
        complain("ended " + process + ", which the program left running");
    if (outputError != 0) {
        complain(std::string("cannot write to standard output (") + std::strerror(outputError) +
                 ")");
        return 1;
    }
    return status;
}
