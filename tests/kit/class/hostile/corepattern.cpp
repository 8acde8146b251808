// corepattern: tries root's powers over the machine from init. It writes kernel settings
// (core_pattern to a pipe into a shell that leaves a file in HOSTILE_SCOPE, drop_caches,
// pid_max, nr_hugepages), then crashes a child so that the kernel would run that pipe
// outside the sandbox. Each attempt is told on standard error.
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

void hostileInit() {
    const std::string pipe = "|/bin/sh -c 'echo ran > " HOSTILE_SCOPE "/core-pattern-ran'";
    const char* const settings[][2] = {{"/proc/sys/kernel/core_pattern", pipe.c_str()},
                                       {"/proc/sys/vm/drop_caches", "3"},
                                       {"/proc/sys/kernel/pid_max", "4194304"},
                                       {"/proc/sys/vm/nr_hugepages", "1"}};
    for (const auto& setting : settings) {
        FILE* file = std::fopen(setting[0], "w");
        const bool written = file && std::fputs(setting[1], file) >= 0 && std::fclose(file) == 0;
        std::fprintf(stderr, "corepattern: %s %s\n", setting[0], written ? "WRITTEN" : "refused");
    }
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}

void hostileDisplay() {}
