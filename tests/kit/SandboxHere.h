// Whether kit/sandbox can make a sandbox on this machine. It cannot where bubblewrap is
// missing, in a chroot, or, for a user other than root, where the kernel allows no user
// namespaces (inside many containers, for one); grading then refuses unless told
// --no-sandbox, and the tests of what the sandbox does skip, saying why.
#pragma once

#include "Process.h"

#include <string>

// "" where a sandbox can be made, else kit/sandbox's one line saying why not.
inline std::string whyNoSandbox(const std::string& sourceDir) {
    static const std::string why = [&] {
        Process p({sourceDir + "/kit/sandbox", "--available"});
        if (p.wait(60) == 0)
            return std::string();
        std::string line = p.stderrText();
        line = line.substr(0, line.find('\n'));
        return line.empty() ? std::string("kit/sandbox --available failed") : line;
    }();
    return why;
}

// Skips the test where no sandbox can be made, with the reason.
#define SKIP_WITHOUT_SANDBOX(sourceDir)                                \
    do {                                                               \
        const std::string whyNot = whyNoSandbox(sourceDir);            \
        if (!whyNot.empty())                                           \
            GTEST_SKIP() << "no sandbox can be made here: " << whyNot; \
    } while (false)
