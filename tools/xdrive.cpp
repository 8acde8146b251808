// xdrive: runs a program under a virtual X display and drives it from the command line,
// for scripts. See usage() below, or run "xdrive --help".
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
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
  --timeout SECONDS  longest wait for a window, a frame or the exit (default: 60)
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

Prints the PNG files it wrote and the program's exit status (not with --quiet). Exits with 0 when every
action worked and the program either exited with status 0 or was still running at the
end (it is then killed); otherwise with 1.

Example:
  xdrive --cwd build -- ./tarnik -- key:f*10 drag:left:40:0 shot:/tmp/a.png resize:800x400 key:q
)";

int parseButton(const std::string& name) {
    if (name == "left")
        return LeftButton;
    if (name == "middle")
        return MiddleButton;
    if (name == "right")
        return RightButton;
    throw std::invalid_argument("unknown mouse button \"" + name + "\"");
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// With --quiet, only failures are reported.
bool quiet = false;

// Runs one action; returns false once the program has quit.
bool run(TarnikApp& app, const std::string& action) {
    const size_t colon = action.find(':');
    const std::string verb = action.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : action.substr(colon + 1);
    if (verb == "key" && !rest.empty()) {
        const size_t star = rest.find('*');
        const std::string key = rest.substr(0, star);
        const int times = star == std::string::npos ? 1 : std::stoi(rest.substr(star + 1));
        if (key == "q" || key == "Q" || key == "Escape") {
            const int status = app.quit(key);
            if (status < 0)
                throw std::runtime_error("the program did not exit after key:" + key);
            return false;
        }
        app.press(key, times);
    } else if (verb == "drag") {
        const std::vector<std::string> p = split(rest, ':');
        if (p.size() != 3 && p.size() != 4)
            throw std::invalid_argument("drag needs BUTTON:DX:DY[:STEPS]");
        app.drag(parseButton(p[0]), std::stoi(p[1]), std::stoi(p[2]),
                 p.size() == 4 ? std::stoi(p[3]) : 10);
    } else if (verb == "resize") {
        const std::vector<std::string> p = split(rest, 'x');
        if (p.size() != 2)
            throw std::invalid_argument("resize needs WIDTHxHEIGHT");
        app.resize(std::stoi(p[0]), std::stoi(p[1]));
    } else if (verb == "shot" && !rest.empty()) {
        app.shot().writePng(rest);
        if (!quiet)
            std::cout << rest << std::endl;
    } else {
        throw std::invalid_argument("unknown action \"" + action + "\" (see --help)");
    }
    return true;
}

// Runs the actions and reports how the program ended; returns xdrive's exit status.
int drive(TarnikApp& app, const std::vector<std::string>& actions) {
    for (const std::string& action : actions) {
        try {
            if (!run(app, action))
                break;
        } catch (const std::exception& e) {
            std::cerr << "xdrive: " << action << ": " << e.what() << "\n";
            return 1;
        }
    }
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
            options.timeout = std::stod(args[++i]);
        } else {
            std::cerr << "xdrive: unknown option " << a << "\n" << Usage;
            return 1;
        }
    }
    std::vector<std::string> command;
    for (++i; i < args.size() && args[i] != "--"; ++i)
        command.push_back(args[i]);
    const std::vector<std::string> actions(args.begin() + std::min(i + 1, args.size()), args.end());
    if (command.empty()) {
        std::cerr << "xdrive: no program given\n" << Usage;
        return 1;
    }
    if (options.workingDir.empty())
        options.workingDir = ".";
    options.args.assign(command.begin() + 1, command.end());

    try {
        std::unique_ptr<VirtualDisplay> display;
        if (!useDisplay)
            display = std::make_unique<VirtualDisplay>();
        // A bare name is looked up in the working directory, not in the build folder.
        const std::string program =
            command[0].find('/') == std::string::npos ? "./" + command[0] : command[0];
        TarnikApp app(program, options);
        const int status = drive(app, actions);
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
