#include "Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Creates an empty temporary file and removes its name at once: only the returned
// descriptor reaches it, so nothing is left in TMPDIR however this process ends (a
// signal, a crash). The descriptor is closed on exec; the child gets its own copy.
int makeNamelessFile(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tarnik-" + tag + "-XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Process: cannot create a temporary file in " + path);
    unlink(name.data());
    return fd;
}

// Everything written to the file so far, read from its start.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, size_t(n));
        at += n;
    }
}

int statusCode(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& workingDir,
                 const Environment& extraEnv) {
    if (argv.empty())
        throw std::runtime_error("Process: empty argv");
    stdoutFd_ = makeNamelessFile("stdout");
    try {
        stderrFd_ = makeNamelessFile("stderr");
    } catch (...) {
        close(stdoutFd_);
        throw;
    }

    // Everything the child needs is prepared before fork(), so that the child only calls
    // functions that are safe between fork() and exec().
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : extraEnv)
        env[key] = value;
    std::vector<std::string> envText;
    for (const auto& [key, value] : env)
        envText.push_back(key + "=" + value);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : envText)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("Process: fork failed");
    if (pid_ == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
        if (getppid() != parent)
            _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(stdoutFd_, STDOUT_FILENO);  // dup2 clears close-on-exec on the copy
        dup2(stderrFd_, STDERR_FILENO);
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) {
            const char message[] = "Process: cannot change to the working directory\n";
            (void)!write(STDERR_FILENO, message, sizeof message - 1);
            _exit(127);
        }
        execvpe(args[0], args.data(), envp.data());
        const char message[] = "Process: cannot execute the program\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    // Also set the group from the parent, so that kill() works even if it comes before
    // the child has run its first instruction.
    setpgid(pid_, pid_);
}

Process::~Process() {
    if (!finished_)
        kill();
    close(stdoutFd_);
    close(stderrFd_);
}

bool Process::reap(int options) {
    if (finished_)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        finished_ = true;
        status_ = statusCode(status);
    }
    return finished_;
}

bool Process::running() { return !reap(WNOHANG); }

int Process::wait(double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return status_;
}

void Process::kill() {
    if (finished_)
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    reap(0);
}

std::string Process::describeStatus(int status) {
    if (status < 0)
        return "no exit yet";
    if (status <= 128)
        return "exit status " + std::to_string(status);
    const int signal = status - 128;
    const char* name = sigabbrev_np(signal);
    const char* description = strsignal(signal);
    return "signal " + (name ? "SIG" + std::string(name) : std::to_string(signal)) +
           (description ? " (" + std::string(description) + ")" : "");
}

std::string Process::stdoutText() const { return readAll(stdoutFd_); }

std::string Process::stderrText() const { return readAll(stderrFd_); }
