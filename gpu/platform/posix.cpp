// posix.cpp: openRegularFile (RegularFile.h) with the POSIX calls, for Linux and the
// browser. POSIX only: Windows has its own (windows.cpp beside this file).
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kovra {

// Opened non-blocking, so that opening a FIFO never waits for a writer, and
// close-on-exec, so that no program this one starts inherits it.
std::FILE* openRegularFile(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* fp = fdopen(fd, "rb");
    if (fp == nullptr) {
        close(fd);
    }
    return fp;
}

}  // namespace Kovra
