// StderrCapture.h: what a piece of code writes to standard error.
//
// File descriptor 2 itself is pointed at a temporary file while the code
// runs, so that everything is caught: C stdio, C++ streams and writes by
// the driver alike.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

inline std::string captureStderr(const std::function<void()>& code) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        throw std::runtime_error("captureStderr: no temporary file");
    }
    std::fflush(stderr);
    std::cerr.flush();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(file), STDERR_FILENO);

    code();

    std::fflush(stderr);
    std::cerr.flush();
    dup2(saved, STDERR_FILENO);
    close(saved);

    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}
