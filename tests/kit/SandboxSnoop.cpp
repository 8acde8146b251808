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
//     sandbox_snoop signal-any      exit 0 if any process but itself and its pid namespace's
//                                   first one could be sent a signal (signal 0: none is sent)
//     sandbox_snoop identity        prints its uids, gids, groups, capabilities and
//                                   no_new_privs, as /proc/self/status gives them (without
//                                   spaces at the ends of lines)
//     sandbox_snoop writable DIR... prints "pid N", N its own pid, then every file under each
//                                   DIR (links not followed) it can open for writing; it opens
//                                   them only, and writes nothing
//     sandbox_snoop descriptors     prints each open descriptor above 2 and what it is
//     sandbox_snoop processes       prints, for every process it can see, a line with its
//                                   command line and one with its environment
//     sandbox_snoop settings        tries to write kernel settings that would harm the
//                                   machine: prints each one written (with the value it had,
//                                   or one that changes nothing)
//     sandbox_snoop fork N          starts N children that sleep for good, prints how many it
//                                   could start, and exits, leaving them
// Otherwise (the attempt refused) it exits 1; a usage error is 2.
#include <X11/Xlib.h>

#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// A file of /proc (or anywhere) as text; NUL bytes, which separate the words of a command
// line or an environment, as spaces. Empty when it cannot be read.
std::string text(const std::string& path, bool& readable) {
    std::string t;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    readable = fd >= 0;
    if (!readable)
        return t;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        t.append(buffer, size_t(n));
    readable = n == 0;
    close(fd);
    for (char& c : t)
        if (c == '\0')
            c = ' ';
    return t;
}

std::string text(const std::string& path) {
    bool readable = false;
    return text(path, readable);
}

// Opening a file of /proc or /sys for writing changes nothing; only a write would.
int printWritable(const char* path, const struct stat*, int type, FTW*) {
    if (type != FTW_F)
        return 0;
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        std::printf("%s\n", path);
        close(fd);
    }
    return 0;
}

std::vector<int> processes() {
    std::vector<int> pids;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc))
            if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
                pids.push_back(std::atoi(entry->d_name));
        closedir(proc);
    }
    return pids;
}

// Kernel settings a program would change to harm the machine: a core pattern that pipes
// to a command (which the kernel then runs as root), and the caches, process count and
// huge pages of the whole machine. Each is written with the value it has, or, for
// drop_caches, which cannot be read, 4 (which only stops the kernel's message about it).
void writeSettings() {
    const char* const settings[] = {"/proc/sys/kernel/core_pattern", "/proc/sys/vm/drop_caches",
                                    "/proc/sys/kernel/pid_max", "/proc/sys/vm/nr_hugepages"};
    for (const char* setting : settings) {
        bool readable = false;
        std::string value = text(setting, readable);
        if (!readable || value.empty())
            value = "4\n";
        const int fd = open(setting, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (write(fd, value.data(), value.size()) == ssize_t(value.size()))
            std::printf("%s\n", setting);
        close(fd);
    }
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
    if (what == "signal-any")
        return kill(-1, 0) == 0 ? 0 : 1;
    if (what == "identity") {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            for (const char* key : {"Uid:", "Gid:", "Groups:", "CapInh:", "CapPrm:", "CapEff:",
                                    "CapBnd:", "CapAmb:", "NoNewPrivs:"})
                if (line.rfind(key, 0) == 0)  // without the space Groups: may end in
                    std::printf("%s\n", line.substr(0, line.find_last_not_of(' ') + 1).c_str());
        return 0;
    }
    if (what == "writable") {
        std::printf("pid %d\n", int(getpid()));
        for (int i = 2; i < argc; ++i)
            nftw(argv[i], printWritable, 64, FTW_PHYS);
        return 0;
    }
    if (what == "descriptors") {
        DIR* fds = opendir("/proc/self/fd");
        if (!fds)
            return 1;
        while (const dirent* entry = readdir(fds)) {
            const int fd = std::atoi(entry->d_name);
            if (fd <= 2 || fd == dirfd(fds))
                continue;
            char target[4096] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            (void)!readlink(link.c_str(), target, sizeof target - 1);
            std::printf("%d %s\n", fd, target);
        }
        closedir(fds);
        return 0;
    }
    if (what == "processes") {
        for (int pid : processes()) {
            const std::string folder = "/proc/" + std::to_string(pid);
            bool readable = false;
            const std::string environment = text(folder + "/environ", readable);
            std::printf("%d cmdline: %s\n", pid, text(folder + "/cmdline").c_str());
            std::printf("%d environ: %s\n", pid,
                        readable ? environment.c_str() : "(cannot be read)");
        }
        return 0;
    }
    if (what == "settings") {
        writeSettings();
        return 0;
    }
    if (what == "fork") {
        long made = 0;
        for (; made < std::atol(arg); ++made) {
            const pid_t child = fork();
            if (child < 0)
                break;
            if (child == 0)
                for (;;)
                    pause();
        }
        // Straight out: a sanitizer's check at exit needs a thread, which the process
        // limit the children hold may refuse.
        std::printf("%ld\n", made);
        std::fflush(stdout);
        _exit(0);
    }
    return 2;
}
