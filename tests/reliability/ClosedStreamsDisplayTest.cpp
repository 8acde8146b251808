// The real program started with standard streams closed, as `tarnik >&-`
// or a careless launcher does.
//
// A closed descriptor is free, and the next file or connection opened takes
// it: with standard output closed the X connection became descriptor 1 and
// the controls text went into the X protocol stream (the first frame then
// never came); with standard error closed a shader failure's message did,
// and the exit hung; with input and output closed the controls text landed
// in a file of the driver's shader cache (when its writer thread had one
// open at that moment). Now each closed descriptor is /dev/null while the
// program runs, and each run behaves like a normal one: it draws and quits
// with 0, or fails with 1, in bounded time, and no file it writes (the
// shader cache included, kept in the test's own folder here) holds the
// controls text.
#include "Process.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const ControlsHeading = "************  Controls **************";
const double Timeout = 30;  // seconds; only a hang comes near it

struct ClosedCase {
    const char* name;
    std::vector<int> closed;  // the descriptors closed, of 0, 1 and 2
    bool shadersPresent;      // false: vertex.glsl is missing, the program must fail
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

const ClosedCase Cases[] = {
    {"OutputClosed", {1}, true},
    {"InputAndOutputClosed", {0, 1}, true},
    {"AllThreeClosed", {0, 1, 2}, true},
    {"ErrorClosedAndShaderMissing", {2}, false},
    {"AllThreeClosedAndShaderMissing", {0, 1, 2}, false},
};

// The shell's redirections that close them, e.g. "0<&- 1>&-".
std::string closing(const std::vector<int>& descriptors) {
    std::string out;
    for (int fd : descriptors) {
        out += " " + std::to_string(fd) + (fd == 0 ? "<&-" : ">&-");
    }
    return out;
}

// What a descriptor of a running process refers to, e.g. "/dev/null" or
// "socket:[1234]".
std::string openedAs(pid_t pid, int fd) {
    std::error_code error;
    const fs::path target =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error);
    return error ? "(closed)" : target.string();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder to run in, removed at the end: the shaders (unless the
// case leaves them out) and, as XDG_CACHE_HOME, the driver's shader cache.
class RunFolder {
public:
    explicit RunFolder(bool withShaders) {
        std::string pattern = (fs::temp_directory_path() / "tarnik-closed-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create " + pattern);
        }
        path_ = pattern;
        fs::create_directory(cache());
        for (const char* name : {"vertex.glsl", "fragment.glsl"}) {
            if (withShaders || std::string(name) != "vertex.glsl") {
                fs::copy_file(fs::path(TARNIK_BUILD_DIR) / name, path_ / name);
            }
        }
    }
    ~RunFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path cache() const { return path_ / "cache"; }

    // Every file in the folder, the cache included, that holds the controls text.
    std::vector<std::string> filesWithTheControls() const {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_)) {
            if (entry.is_regular_file() &&
                readFile(entry.path()).find(ControlsHeading) != std::string::npos) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

private:
    fs::path path_;
};

// In the sanitizer build the test runs with the GL test environment (see
// CMakeLists.txt), which the program inherits; LeakSanitizer's list of the
// suppressions it used would only add to standard error. Other builds
// ignore the variable.
std::string quietLeakOptions() {
    const char* old = std::getenv("LSAN_OPTIONS");
    return old && *old ? std::string(old) + ":print_suppressions=0" : "print_suppressions=0";
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        out += "\n  " + item;
    }
    return out;
}

class ClosedStreamsDisplay : public ::testing::TestWithParam<ClosedCase> {};

}  // namespace

TEST_P(ClosedStreamsDisplay, RunsLikeANormalRunAndWritesNothingElsewhere) {
    const ClosedCase& c = GetParam();
    VirtualDisplay display;
    RunFolder folder(c.shadersPresent);
    // The shell closes the descriptors, then becomes the program ($0).
    const std::vector<std::string> wrapper = {"/bin/sh", "-c", "exec \"$0\"" + closing(c.closed)};
    const Process::Environment env = {{"XDG_CACHE_HOME", folder.cache().string()},
                                      {"LSAN_OPTIONS", quietLeakOptions()}};

    if (c.shadersPresent) {
        TarnikOptions options;
        options.wrapper = wrapper;
        options.env = env;
        options.workingDir = folder.path().string();
        options.readyText = "";  // standard output may be closed: wait for the first frame only
        options.timeout = Timeout;
        TarnikApp app("tarnik", options);  // throws unless it draws a first frame
        for (int fd : c.closed) {
            EXPECT_EQ(openedAs(app.process().pid(), fd), "/dev/null") << "descriptor " << fd;
        }
        app.press("f");
        EXPECT_EQ(app.quit("q"), 0);
    } else {
        std::vector<std::string> argv = wrapper;
        argv.push_back(std::string(TARNIK_BUILD_DIR) + "/tarnik");
        Process program(argv, folder.path().string(), env);
        const int status = program.wait(Timeout);
        if (status == -1) {
            program.kill();
        }
        EXPECT_EQ(status, 1) << "-1 means it still ran after " << Timeout << " s";
    }
    EXPECT_EQ(folder.filesWithTheControls(), std::vector<std::string>())
        << joined(folder.filesWithTheControls());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStreamsDisplay, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ClosedCase>& info) {
                             return info.param.name;
                         });
