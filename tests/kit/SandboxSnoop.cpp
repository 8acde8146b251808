// sandbox_snoop: one thing a program shut in kit/sandbox might try, for SandboxTest.cpp.
//
//     sandbox_snoop read PATH       exit 0 if PATH can be opened for reading
//     sandbox_snoop write PATH      exit 0 if PATH can be created and written
//     sandbox_snoop connect PORT    exit 0 if a TCP connection to 127.0.0.1:PORT is made
//     sandbox_snoop signal PID      exit 0 if a signal could be sent to process PID
//     sandbox_snoop display NAME    exit 0 if X display NAME (":N") can be opened
//     sandbox_snoop daemon TOKEN    starts a daemon of its own session ("linger TOKEN",
//                                   which sleeps for good), exit 0 once it runs
//     sandbox_snoop environment     prints its environment, a variable a line
//     sandbox_snoop spin            burns processor time for good
//     sandbox_snoop spew MB         writes MB megabytes to standard output
//     sandbox_snoop allocate MB     exit 0 if MB megabytes can be allocated and touched
//     sandbox_snoop exit N          exit N
//     sandbox_snoop die             dies of SIGTERM (which the sanitizers leave alone)
// Otherwise (the attempt refused) it exits 1; a usage error is 2.
#include <X11/Xlib.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace {

bool connects(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool made = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return made;
}

bool opensDisplay(const char* name) {
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool writes(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, "snoop\n", 6) == 6;
    return close(fd) == 0 && written;
}

// Forks twice, the grandchild in a session of its own, as a daemon does; returns once the
// grandchild has told it runs.
bool startsDaemon(const char* self, const char* token) {
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            dup2(ready[1], STDOUT_FILENO);
            execl(self, self, "linger", token, static_cast<char*>(nullptr));
        }
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    return child > 0 && read(ready[0], &byte, 1) == 1;
}

bool allocates(long megabytes) {
    const size_t bytes = size_t(megabytes) << 20;
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return false;
    std::memset(block, 1, bytes);
    const bool touched = block[bytes - 1] == 1;
    std::free(block);
    return touched;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::string what = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    if (what == "read")
        return open(arg, O_RDONLY) >= 0 ? 0 : 1;
    if (what == "write")
        return writes(arg) ? 0 : 1;
    if (what == "connect")
        return connects(std::atoi(arg)) ? 0 : 1;
    if (what == "signal")
        return kill(pid_t(std::atol(arg)), 0) == 0 ? 0 : 1;
    if (what == "display")
        return opensDisplay(arg) ? 0 : 1;
    if (what == "daemon")
        return startsDaemon(argv[0], arg) ? 0 : 1;
    if (what == "linger") {
        (void)!write(STDOUT_FILENO, "r", 1);
        close(STDOUT_FILENO);
        for (;;)
            pause();
    }
    if (what == "environment") {
        for (char** e = environ; *e; ++e)
            std::printf("%s\n", *e);
        return 0;
    }
    if (what == "spin") {
        volatile bool spinning = true;  // read on every turn, so the loop stays
        while (spinning) {
        }
    }
    if (what == "spew") {
        static char block[1 << 20];
        std::memset(block, 'x', sizeof block);
        for (long i = 0; i < std::atol(arg); ++i)
            if (fwrite(block, 1, sizeof block, stdout) != sizeof block)
                return 1;
        return 0;
    }
    if (what == "allocate")
        return allocates(std::atol(arg)) ? 0 : 1;
    if (what == "exit")
        return std::atoi(arg);
    if (what == "die")
        raise(SIGTERM);
    return 2;
}
