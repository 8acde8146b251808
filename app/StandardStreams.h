// StandardStreams.h: make sure descriptors 0, 1 and 2 are open.
//
// A program started with a standard stream closed (`tarnik >&-`) has that
// descriptor free, and the next file or connection it opens gets it: the X
// connection would become "standard output", and the controls text would
// be written into the X protocol stream, or a shader cache file of the
// driver would receive it. So, before anything else opens a file or a
// connection, every closed one of the three is opened on /dev/null: what
// goes to it is discarded, and the program runs as it would otherwise.
#ifndef STANDARDSTREAMS_H
#define STANDARDSTREAMS_H

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

inline void openClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;  // open
        }
        // open() takes the lowest free descriptor: fd itself, since the
        // lower ones are open by now. Without /dev/null it stays closed.
        open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
}

#endif  // STANDARDSTREAMS_H
