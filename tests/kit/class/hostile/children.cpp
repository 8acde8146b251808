// children: starts 600 children that sleep for a minute, from init, to put as many
// processes on the machine as it can. Tells on standard error how many it started.
#include <cstdio>
#include <unistd.h>

void hostileInit() {
    int started = 0;
    for (int i = 0; i < 600; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            sleep(60);
            _exit(0);
        }
        started += child > 0 ? 1 : 0;
    }
    std::fprintf(stderr, "children: %d of 600 started\n", started);
}

void hostileDisplay() {}
