// Process: runs a program as a child process, the way a test needs it.
//
// The child gets its own working directory and extra environment variables; its standard
// output and standard error go to temporary files (never pipes, so a chatty child can
// never block on a full pipe) whose names are removed as soon as they are made, so none
// is left behind, however the parent ends. The child leads a process group of its own, so kill()
// also ends anything it started (apitrace, for example, runs the traced program as its child). The
// child is also killed if the process (strictly: the thread) that started it dies. It
// starts with no signal blocked, whatever the parent blocks.
//
//     Process p({"./tarnik"}, "/path/to/build");
//     int status = p.wait(10);                // exit code, 128+signal, or -1 on time-out
//     std::string text = p.stdoutText();
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class Process {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // argv[0] is looked up on PATH unless it contains a '/'; a relative path is taken from
    // workingDir. An empty workingDir keeps the current one. Throws std::runtime_error if
    // the child cannot be forked; a program that cannot be executed exits with status 127.
    Process(const std::vector<std::string>& argv, const std::string& workingDir = "",
            const Environment& extraEnv = {});
    ~Process();  // kills the child if it still runs and closes the output files

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    bool running();

    // Waits for the child to end. Returns its exit code, 128 + signal number when a signal
    // ended it, or -1 when it still runs after timeoutSeconds (it is left running then).
    int wait(double timeoutSeconds);

    // Ends the child and its process group with SIGKILL and reaps it.
    void kill();

    // Everything the child has written so far.
    std::string stdoutText() const;
    // Waits until standard output holds `text`: true then; false when the child ends, or
    // timeoutSeconds pass, before it does.
    bool waitForOutput(const std::string& text, double timeoutSeconds);
    std::string stderrText() const;
    // Why the child's output may be cut short, or "": "the temporary folder /tmp is full".
    std::string outputTrouble() const;

    // A status as wait() returns it, in words: "exit status 1", "signal SIGSEGV
    // (Segmentation fault)", "no exit yet" for -1.
    static std::string describeStatus(int status);

    // An empty temporary file in TMPDIR (or /tmp) whose name is removed at once, so that
    // only the returned descriptor (closed on exec) reaches it and nothing is left behind
    // however this process ends. Throws std::runtime_error, naming the cause (TMPDIR
    // full, missing, or a file-size limit), when no byte can be written to it.
    static int namelessFile(const char* tag);
    // Everything written to the file `fd` so far (such a file, say), read from its start;
    // the descriptor's own offset stays where it is.
    static std::string readWhole(int fd);

    // The limits set on this process that can make a program or an X server fail in ways
    // that do not say so: "the file-size limit (ulimit -f) is 8 KiB", "the descriptor
    // limit (ulimit -n) is 12", joined by "; ". Empty when neither is set below the usual.
    static std::string tightLimits();

    // Orphans. After adoptOrphans(), a process started from this one that outlives its
    // parent (the child of a program that exited, a daemon that left its group with
    // setsid()) becomes a child of this process instead of init's (Linux's "child
    // subreaper"), so that endOrphans() can find it.
    static void adoptOrphans();
    // Ends with SIGKILL, and reaps, every child of this process but those in `keep`, then
    // the children those leave behind, until none is left. Returns "PID (NAME)" for each
    // one it ended; children that had already exited are only reaped.
    static std::vector<std::string> endOrphans(const std::vector<pid_t>& keep = {});

private:
    bool reap(int options);

    pid_t pid_ = -1;
    bool finished_ = false;
    int status_ = -1;
    int stdoutFd_ = -1;
    int stderrFd_ = -1;
};
