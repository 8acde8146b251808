#include "VirtualDisplay.h"

#include "Process.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the display number that Xvfb writes to the pipe ("3\n") once it listens.
// Returns -1 on time-out or when Xvfb closes the pipe without writing one.
int readDisplayNumber(int fd, double timeoutSeconds) {
    std::string text;
    const auto start = Clock::now();
    while (text.find('\n') == std::string::npos) {
        const double left = timeoutSeconds - secondsSince(start);
        if (left <= 0)
            return -1;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return -1;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;  // Xvfb ended before it was ready
        text.append(buffer, static_cast<size_t>(n));
    }
    return std::atoi(text.c_str());
}

// "; " and the limits that may be the cause of a failure, or nothing.
std::string withLimits() {
    const std::string limits = Process::tightLimits();
    return limits.empty() ? "" : "; " + limits;
}

}  // namespace

VirtualDisplay::VirtualDisplay(double timeoutSeconds) {
    if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = old;
    }

    // Xvfb's messages are kept, to say why it did not start if it does not.
    messagesFd_ = Process::namelessFile("xvfb");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        close(messagesFd_);
        throw std::runtime_error("VirtualDisplay: pipe failed (" + why + withLimits() + ")");
    }

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        const std::string why = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        close(messagesFd_);
        throw std::runtime_error("VirtualDisplay: fork failed (" + why + withLimits() + ")");
    }
    if (pid_ == 0) {
        // Child: the write end must survive exec, Xvfb reports its display number there.
        // Its chatter (font and keymap warnings) goes to the messages file, read only when
        // it fails.
        fcntl(fds[1], F_SETFD, 0);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(messagesFd_, STDOUT_FILENO);
        dup2(messagesFd_, STDERR_FILENO);
        setpgid(0, 0);  // keep terminal signals meant for the test away from the server
        sigset_t none;  // the parent's blocked signals would stay blocked through exec
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // If the test process dies without running its destructors (a crash, or ctest
        // ending it after a time-out), the server must not outlive it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(NotInstalled);
    }
    close(fds[1]);
    const auto start = Clock::now();
    number_ = readDisplayNumber(fds[0], timeoutSeconds);
    close(fds[0]);
    if (number_ < 0) {
        const std::string why = whyNotStarted();
        close(messagesFd_);
        throw std::runtime_error("VirtualDisplay: " + why);
    }
    close(messagesFd_);
    name_ = ":" + std::to_string(number_);

    // Xvfb writes the number once its socket listens; a first connection proves it.
    while (true) {
        if (Display* probe = XOpenDisplay(name_.c_str())) {
            XCloseDisplay(probe);
            break;
        }
        if (secondsSince(start) > timeoutSeconds) {
            stop();
            throw std::runtime_error("VirtualDisplay: Xvfb " + name_ + " accepts no connection");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    setenv("DISPLAY", name_.c_str(), 1);
}

std::string VirtualDisplay::whyNotStarted() {
    // A server that closed the pipe is ending; give it a moment to be reaped.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 50 && !ended; ++i) {
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended)
        pid_ = -1;
    else
        stop();
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == NotInstalled)
        return "Xvfb is not installed (it comes with the package xvfb)";
    std::string why = ended ? "Xvfb did not start" : "Xvfb did not start in time";
    // Its last message, such as "Failed to activate virtual core keyboard: 2", without the
    // "(EE)" marks of its error lines.
    std::string last;
    std::istringstream messages(Process::readWhole(messagesFd_));
    for (std::string line; std::getline(messages, line);) {
        for (size_t mark; (mark = line.find("(EE)")) != std::string::npos;)
            line.erase(mark, 4);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos)
            last = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
    }
    if (!last.empty())
        why += ": \"" + last + "\"";
    const std::string limits = Process::tightLimits();
    return why + (limits.empty() ? "" : " (" + limits + ")");
}

VirtualDisplay::~VirtualDisplay() {
    stop();
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

void VirtualDisplay::stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Give Xvfb a moment to remove its lock file and socket; then insist.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
