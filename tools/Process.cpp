#include "Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Creates an empty temporary file and returns its path.
std::string makeTempFile(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/tarnik-" + tag + "-XXXXXX";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("Process: cannot create a temporary file in " + path);
    close(fd);
    return name.data();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
    stdoutPath_ = makeTempFile("stdout");
    stderrPath_ = makeTempFile("stderr");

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
        const int out = open(stdoutPath_.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(stderrPath_.c_str(), O_WRONLY | O_TRUNC);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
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
    std::remove(stdoutPath_.c_str());
    std::remove(stderrPath_.c_str());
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

std::string Process::stdoutText() const { return readFile(stdoutPath_); }

std::string Process::stderrText() const { return readFile(stderrPath_); }
