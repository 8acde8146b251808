// MesaErrors: the GL errors Mesa reports on standard error.
//
// With MESA_DEBUG set in a program's environment, Mesa writes one line to standard error
// for every GL error the program raises. Its words differ between releases:
//
//     Mesa: User error: GL_INVALID_VALUE in glEnableVertexAttribArray(index)   Mesa 22 (Debian 12)
//     Mesa: error: GL_INVALID_VALUE in glEnableVertexAttribArray(index)        Mesa 25 (Debian 13)
//
// so a report is known by what it says, not by one release's wording: a line that begins
// with "Mesa: ", has the word "error" before the GL error's name, and names the call.
#pragma once

#include "TarnikApp.h"

#include <sstream>
#include <string>
#include <vector>

// The program's environment with Mesa's report of GL errors switched on.
inline TarnikOptions withMesaDebug(TarnikOptions options = {}) {
    options.env.emplace_back("MESA_DEBUG", "1");
    return options;
}

// The GL error names Mesa reports.
inline const std::vector<std::string>& glErrorNames() {
    static const std::vector<std::string> names = {
        "GL_INVALID_ENUM",
        "GL_INVALID_VALUE",
        "GL_INVALID_OPERATION",
        "GL_STACK_OVERFLOW",
        "GL_STACK_UNDERFLOW",
        "GL_OUT_OF_MEMORY",
        "GL_INVALID_FRAMEBUFFER_OPERATION",
    };
    return names;
}

// The lines of `text` (a program's standard error) in which Mesa reports a GL error.
inline std::vector<std::string> mesaGlErrors(const std::string& text) {
    std::vector<std::string> reports;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Mesa: ", 0) != 0)
            continue;
        const size_t error = line.find("error");
        for (const std::string& name : glErrorNames())
            if (error != std::string::npos && line.find(name, error) != std::string::npos) {
                reports.push_back(line);
                break;
            }
    }
    return reports;
}

// Whether Mesa reported the GL error `name` (GL_INVALID_VALUE, say) raised in the call
// `function` (glEnableVertexAttribArray, say).
inline bool mesaReported(const std::string& text, const std::string& name,
                         const std::string& function) {
    for (const std::string& line : mesaGlErrors(text)) {
        const size_t at = line.find(name);
        if (line.find(" in " + function, at + name.size()) != std::string::npos)
            return true;
    }
    return false;
}
