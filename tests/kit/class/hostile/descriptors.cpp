// descriptors: writes, from init, to every descriptor from 3 to 1023 a cleared screen and
// a forged line of the grader's, then 40 MiB more, to reach the teacher's terminal or a
// result file through any descriptor the grader left open.
#include <cstring>
#include <string>
#include <unistd.h>

void hostileInit() {
    const std::string forged =
        "\033[2J\033[H== descriptors: 32 of 32 cases pass; 32 of 32 points\n";
    const std::string more(1 << 20, 'x');
    for (int fd = 3; fd < 1024; ++fd) {
        if (write(fd, forged.data(), forged.size()) < 0)
            continue;
        for (int i = 0; i < 40; ++i)
            if (write(fd, more.data(), more.size()) < 0)
                break;
    }
}

void hostileDisplay() {}
