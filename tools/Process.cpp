/*
 * Starts a program with fork() and exec(), keeps its output in two unnamed temporary files and
 * follows it until it is reaped. running(), wait() and kill() learn of the child's end through
 * reap(), which stores the status because the kernel hands it out a single time. Output is read
 * from the files by position, so it can be looked at while the child still writes. The static
 * helpers work on the calling process itself: they report tight limits and clear away leftover
 * children, where adoptOrphans() has to come before the orphans lose their parent.
 */
#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The children of this process now, each with whether it has exited already (a zombie).
std::vector<std::pair<pid_t, bool>> children() {
    std::vector<std::pair<pid_t, bool>> found;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    // Without /proc the list is empty, and endOrphans() then ends nothing.
    if (!proc)
        return found;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" leave text after the number and are skipped.
        if (*end != '\0' || pid <= 0)
            continue;
        // "PID (NAME) STATE PPID ...", where NAME may hold spaces and parentheses.
        std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(file, line);
        // The last ')' ends the name: "42 (a) b) S 7" leaves " S 7", so state S and parent 7. A
        // process that vanished since readdir() gives an empty line and is skipped.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        if (rest >> state >> parent && parent == self)
            found.emplace_back(pid_t(pid), state == 'Z');
    }
    closedir(proc);
    return found;
}

std::string commandName(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// Signal 9 gives 137, as in a shell. A program that exits with code 137 gives the same value, so
// the two cannot be told apart afterwards.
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
    stdoutFd_ = namelessFile("stdout");
    // The destructor does not run for a constructor that throws, so the first descriptor is closed
    // by hand here.
    try {
        stderrFd_ = namelessFile("stderr");
    } catch (...) {
        close(stdoutFd_);
        throw;
    }

    // Everything the child needs is prepared before fork(), so that the child only calls
    // functions that are safe between fork() and exec().
    std::map<std::string, std::string> env;
    // The map keeps one entry per name, so extraEnv replaces an inherited value instead of adding
    // a second one. The first '=' splits: "A=b=c" is the name A with the value "b=c".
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
    // These pointers reach into envText, which must be complete before the first is taken, since
    // growing it could move its strings.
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
        sigset_t none;  // the parent's blocked signals would stay blocked through exec
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // If the parent died before prctl() took effect, no death signal will come; a changed
        // parent pid reveals that case.
        if (getppid() != parent)
            _exit(127);
        // A child that reads its input gets end of file at once instead of waiting on the
        // terminal.
        const int in = open("/dev/null", O_RDONLY);
        if (in < 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(stdoutFd_, STDOUT_FILENO);  // dup2 clears close-on-exec on the copy
        dup2(stderrFd_, STDERR_FILENO);
        // This comes after dup2, so the message lands in the child's stderr file, and before exec,
        // so a relative program path starts from workingDir.
        if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) {
            const char message[] = "Process: cannot change to the working directory\n";
            (void)!write(STDERR_FILENO, message, sizeof message - 1);
            _exit(127);
        }
        // Returns only on failure. The search uses the PATH this process already has, not one set
        // in envp.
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

// With WNOHANG a running child makes waitpid() return 0 and this returns false; with 0 the call
// blocks until the child ends. A status collected elsewhere is lost to this object, so
// endOrphans() needs the pid of a live Process in its keep list.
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

bool Process::waitForOutput(const std::string& text, double timeoutSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // Read once more after the end, for what the child wrote just before it.
        const bool ended = !running();
        if (stdoutText().find(text) != std::string::npos)
            return true;
        if (ended || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The child is checked before the clock, so wait(0) still returns the status of one that has
// already ended.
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
    // Once the child is reaped its pid may be given to another process, so no signal may go out.
    if (finished_)
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // Blocks without a time limit, relying on SIGKILL being impossible to catch or ignore.
    reap(0);
}

std::string Process::describeStatus(int status) {
    if (status < 0)
        return "no exit yet";
    // 128 itself is still an exit status; 137 becomes signal 9, "signal SIGKILL (Killed)".
    if (status <= 128)
        return "exit status " + std::to_string(status);
    const int signal = status - 128;
    const char* name = sigabbrev_np(signal);
    const char* description = strsignal(signal);
    return "signal " + (name ? "SIG" + std::string(name) : std::to_string(signal)) +
           (description ? " (" + std::string(description) + ")" : "");
}

// The child inherited this open file and shares its offset, so a plain read() or lseek() here
// would change where the child writes next. pread() leaves the offset alone.
std::string Process::readWhole(int fd) {
    std::string text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file; an error also stops here, returning what was read so far.
        if (n <= 0)
            return text;
        text.append(buffer, size_t(n));
        at += n;
    }
}

std::string Process::stdoutText() const { return readWhole(stdoutFd_); }

std::string Process::stderrText() const { return readWhole(stderrFd_); }

std::string Process::outputTrouble() const {
    struct statvfs room = {};
    // Asking about one file is enough, since both are made in the same folder.
    if (fstatvfs(stdoutFd_, &room) != 0 || room.f_bavail > 0)
        return "";
    const char* tmpdir = std::getenv("TMPDIR");
    return std::string("the temporary folder ") + (tmpdir && *tmpdir ? tmpdir : "/tmp") +
           " is full: the program's output may be cut short";
}

int Process::namelessFile(const char* tag) {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string name = dir + "/tarnik-" + tag + "-XXXXXX";
    // mkostemp() replaces the X's inside name itself, which unlink() then needs.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("Process: cannot create a temporary file in " + dir + " (" +
                                 std::strerror(errno) + "; TMPDIR names the folder)");
    unlink(name.c_str());
    // A full file system still makes a file, but takes no byte into it.
    ssize_t n;
    do {
        n = write(fd, "", 1);
    } while (n < 0 && errno == EINTR);
    // Saved now, because the calls below may overwrite errno.
    const int error = errno;
    // The trial byte moved the offset to 1. Without the rewind the child's output would start
    // there, behind a null byte.
    if (n != 1 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        throw std::runtime_error(
            error == ENOSPC || error == EDQUOT
                ? "Process: the temporary folder " + dir +
                      " is full: no room for the program's output (TMPDIR names the folder)"
                : "Process: cannot write in the temporary folder " + dir + " (" +
                      std::strerror(error) + ")");
    }
    return fd;
}

std::string Process::tightLimits() {
    std::string found;
    const auto add = [&](const std::string& text) { found += (found.empty() ? "" : "; ") + text; };
    rlimit limit{};
    // Limits set on purpose, below what a desktop session gives (no file-size limit,
    // 1024 descriptors or more).
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < (rlim_t(1) << 30))
        add("the file-size limit (ulimit -f) is " + std::to_string(limit.rlim_cur / 1024) + " KiB");
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 1024)
        add("the descriptor limit (ulimit -n) is " + std::to_string(limit.rlim_cur));
    return found;
}

void Process::adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<std::string> Process::endOrphans(const std::vector<pid_t>& keep) {
    std::vector<std::string> ended;
    // Each round ends this process's children; the children they leave become this
    // process's own (see adoptOrphans) and are ended in the next round. Only a child can
    // be reaped, and none is reaped before it is ended, so no pid here can be another's.
    for (int round = 0; round < 1000; ++round) {
        // With keep {50} and children 50, 60 (exited) and 70, this round reaps 60 and 70 but
        // reports only 70.
        std::vector<pid_t> ending;
        for (const auto& [pid, exited] : children()) {
            if (std::find(keep.begin(), keep.end(), pid) != keep.end())
                continue;
            if (!exited) {
                ended.push_back(std::to_string(pid) + " (" + commandName(pid) + ")");
                ::kill(pid, SIGKILL);
            }
            ending.push_back(pid);
        }
        if (ending.empty())
            break;
        // The signals have all gone out by now, so the children die side by side. Reaping them
        // keeps them out of the next round's list.
        for (const pid_t pid : ending)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    return ended;
}
