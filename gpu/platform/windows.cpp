// windows.cpp: openRegularFile (RegularFile.h) with the calls of the Windows C runtime
// (MinGW-w64's and Microsoft's alike). Windows only: Linux and the browser have theirs in
// posix.cpp beside this file.
#include "RegularFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace Kovra {

// Opening never waits on Windows: a directory does not open at all, and a named pipe
// opens at once (or fails). Binary, so that the bytes come unchanged, and not inherited
// by programs this one starts.
std::FILE* openRegularFile(const char* path) {
    int fd = _open(path, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        return nullptr;
    }
    struct _stat info;
    if (_fstat(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return nullptr;
    }
    std::FILE* fp = _fdopen(fd, "rb");
    if (fp == nullptr) {
        _close(fd);
    }
    return fp;
}

}  // namespace Kovra
