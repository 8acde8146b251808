// RegularFile.h: opening a file for reading only when it is a regular file, without
// waiting. The one step of reading a shader source that each system does its own way:
// gpu/platform/posix.cpp (Linux, and the browser's file system) and
// gpu/platform/windows.cpp define it; a build compiles exactly one of the two.
#ifndef KOVRA_REGULARFILE_H
#define KOVRA_REGULARFILE_H

#include <cstdio>

namespace Kovra {

// Opens `path` for reading in binary mode ("rb": the bytes come unchanged, with no
// line-end translation) and returns the stream, or null when the file cannot be opened
// or is not a regular file. A directory or a FIFO (a named pipe) may open but has no
// size to read, and reading a FIFO would wait for a writer, so both count as files
// that cannot be opened; opening one never waits. The file is not handed on to
// programs that this process starts.
std::FILE* openRegularFile(const char* path);

}  // namespace Kovra

#endif  // KOVRA_REGULARFILE_H
