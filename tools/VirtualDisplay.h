// VirtualDisplay: a private X server (Xvfb) for one test process.
//
// The constructor starts "Xvfb -displayfd FD -screen 0 1280x1024x24 -nolisten tcp -noreset",
// lets Xvfb choose a free display number itself (so parallel test runs never clash), waits
// until the server accepts connections and points DISPLAY at it, for this process and for
// every child started afterwards. The destructor stops the server, reaps it and puts the
// previous DISPLAY back.
//
//     VirtualDisplay display;                 // DISPLAY is now ":N"
//     TarnikApp app("tarnik");                // draws into the virtual screen
#pragma once

#include <string>
#include <sys/types.h>

class VirtualDisplay {
public:
    // Throws std::runtime_error, saying why (Xvfb missing, its own last message, a limit
    // set on the process), if Xvfb cannot be started within timeoutSeconds.
    explicit VirtualDisplay(double timeoutSeconds = 20.0);
    ~VirtualDisplay();

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }  // e.g. ":3"
    int number() const { return number_; }
    pid_t pid() const { return pid_; }

    static constexpr int ScreenWidth = 1280;
    static constexpr int ScreenHeight = 1024;

private:
    void stop();
    // Why the server gave no display number: Xvfb missing, or its last message and the
    // limits that may have caused it. Ends the server if it still runs.
    std::string whyNotStarted();

    static constexpr int NotInstalled = 127;  // the child's status when Xvfb cannot be run
    int messagesFd_ = -1;

    pid_t pid_ = -1;
    int number_ = -1;
    std::string name_;
    bool hadDisplay_ = false;
    std::string previousDisplay_;
};
