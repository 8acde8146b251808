#include "VirtualDisplay.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

}  // namespace

VirtualDisplay::VirtualDisplay(double timeoutSeconds) {
    if (const char* old = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = old;
    }

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("VirtualDisplay: pipe failed");

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error("VirtualDisplay: fork failed");
    }
    if (pid_ == 0) {
        // Child: the write end must survive exec, Xvfb reports its display number there.
        // Its own chatter (font and keymap warnings) is of no use to a test.
        fcntl(fds[1], F_SETFD, 0);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        setpgid(0, 0);  // keep terminal signals meant for the test away from the server
        // If the test process dies without running its destructors (a crash, or ctest
        // ending it after a time-out), the server must not outlive it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    const auto start = Clock::now();
    number_ = readDisplayNumber(fds[0], timeoutSeconds);
    close(fds[0]);
    if (number_ < 0) {
        stop();
        throw std::runtime_error(
            "VirtualDisplay: Xvfb did not start (is the xvfb package installed?)");
    }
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
