// Whole-program tests of the shader loader: the real `tarnik`, run under a
// private X server in a scratch folder that holds a copy of the program and
// the two shader files of one case.
//
// A case that must fail is checked for its exact lines on standard error,
// exit status 1 (not a signal, not a hang) and nothing at all on standard
// output: the controls text comes only after the shader program is built. A
// case that must run is checked for its first frame, the controls text and
// a clean quit with q.
//
// Shader files larger than 64 MiB are refused before anything is allocated
// for them. The huge cases are sparse files (a valid shader, then a hole of
// zeros), made at once and taking no disk space; the one of exactly 64 MiB
// is read in full and runs, since the compiler sees the text up to the
// first zero byte.
#include "ShaderFiles.h"

#include "ControlsText.h"
#include "Process.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const double ExitTimeout = 60;  // seconds; only a hang comes near it

const off_t MiB = 1024 * 1024;
const off_t GB = 1000 * 1000 * 1000;

enum class Outcome { ReadFails, CompileFails, LinkFails, Runs };

struct ShaderCase {
    const char* name;
    // Changes the scratch folder, which starts with copies of the program
    // and of both application shaders.
    std::function<void(const ScratchDir&)> prepare;
    Outcome outcome;
    const char* namedFile;  // the file named in the message, if any
};

void PrintTo(const ShaderCase& c, std::ostream* os) { *os << c.name; }

std::string applicationShader(const char* name) { return readBytes(buildFile(name)); }

// A file that reports a larger size than it delivers: a sysfs attribute has
// a size of one page but holds a few bytes. Reading it looks exactly like a
// file that shrank between taking its size and reading it. Empty if the
// system has none.
std::string shortReadFile() {
    for (const char* path : {"/sys/devices/system/cpu/online", "/sys/devices/system/cpu/possible",
                             "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        struct stat info;
        if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
            try {
                if (readBytes(path).size() < size_t(info.st_size)) {
                    return path;
                }
            } catch (const std::exception&) {
            }
        }
    }
    return "";
}

void replaceWith(const ScratchDir& dir, const char* name, const std::string& bytes) {
    std::remove(dir.file(name).c_str());
    writeBytes(dir.file(name), bytes);
}

// The application's vertex shader, then zeros up to `size` bytes.
void sparseVertexShader(const ScratchDir& dir, off_t size) {
    const std::string path = dir.file("vertex.glsl");
    std::remove(path.c_str());
    ASSERT_EQ(writeSparse(path, applicationShader("vertex.glsl"), size), 0)
        << "cannot make a file of " << size << " bytes";
}

const ShaderCase Cases[] = {
    {"VertexMissing", [](const ScratchDir& dir) { std::remove(dir.file("vertex.glsl").c_str()); },
     Outcome::ReadFails, "vertex.glsl"},
    // The vertex file is read (and fails) before the fragment file is looked at.
    {"BothMissing",
     [](const ScratchDir& dir) {
         std::remove(dir.file("vertex.glsl").c_str());
         std::remove(dir.file("fragment.glsl").c_str());
     },
     Outcome::ReadFails, "vertex.glsl"},
    {"FragmentMissing",
     [](const ScratchDir& dir) { std::remove(dir.file("fragment.glsl").c_str()); },
     Outcome::ReadFails, "fragment.glsl"},
    {"VertexIsADirectory",
     [](const ScratchDir& dir) {
         std::remove(dir.file("vertex.glsl").c_str());
         ASSERT_EQ(mkdir(dir.file("vertex.glsl").c_str(), 0755), 0);
     },
     Outcome::ReadFails, "vertex.glsl"},
    // Nobody ever writes to the FIFO: opening or reading it must not block.
    {"VertexIsAFifo",
     [](const ScratchDir& dir) {
         std::remove(dir.file("vertex.glsl").c_str());
         ASSERT_EQ(mkfifo(dir.file("vertex.glsl").c_str(), 0644), 0);
     },
     Outcome::ReadFails, "vertex.glsl"},
    // Fewer bytes than the size promised: refused, rather than handing the
    // compiler a buffer whose tail was never written.
    {"VertexDeliversFewerBytesThanItsSize",
     [](const ScratchDir& dir) {
         const std::string target = shortReadFile();
         if (target.empty()) {
             GTEST_SKIP() << "no file here reports more bytes than it holds";
         }
         std::remove(dir.file("vertex.glsl").c_str());
         ASSERT_EQ(symlink(target.c_str(), dir.file("vertex.glsl").c_str()), 0);
     },
     Outcome::ReadFails, "vertex.glsl"},
    // An empty file is read as an empty string and goes to the compiler.
    {"VertexEmpty", [](const ScratchDir& dir) { replaceWith(dir, "vertex.glsl", ""); },
     Outcome::CompileFails, "vertex.glsl"},
    {"FragmentEmpty", [](const ScratchDir& dir) { replaceWith(dir, "fragment.glsl", ""); },
     Outcome::CompileFails, "fragment.glsl"},
    {"VertexBinaryGarbage",
     [](const ScratchDir& dir) { replaceWith(dir, "vertex.glsl", binaryGarbage(4096)); },
     Outcome::CompileFails, "vertex.glsl"},
    // The vertex stage is compiled before the fragment file is read.
    {"VertexGarbageFragmentMissing",
     [](const ScratchDir& dir) {
         replaceWith(dir, "vertex.glsl", binaryGarbage(4096));
         std::remove(dir.file("fragment.glsl").c_str());
     },
     Outcome::CompileFails, "vertex.glsl"},
    {"FragmentDoesNotCompile",
     [](const ScratchDir& dir) {
         replaceWith(dir, "fragment.glsl", readBytes(testShader("undeclared.frag.glsl")));
     },
     Outcome::CompileFails, "fragment.glsl"},
    {"PairDoesNotLink",
     [](const ScratchDir& dir) {
         replaceWith(dir, "vertex.glsl", readBytes(testShader("no_vcolor.vert.glsl")));
         replaceWith(dir, "fragment.glsl", readBytes(testShader("vec3_color.frag.glsl")));
     },
     Outcome::LinkFails, nullptr},
    {"VertexWithoutVColor",
     [](const ScratchDir& dir) {
         replaceWith(dir, "vertex.glsl", readBytes(testShader("no_vcolor.vert.glsl")));
         replaceWith(dir, "fragment.glsl", readBytes(testShader("plain.frag.glsl")));
     },
     Outcome::Runs, nullptr},
    {"CrLfLineEnds",
     [](const ScratchDir& dir) {
         replaceWith(dir, "vertex.glsl", withCrLf(applicationShader("vertex.glsl")));
         replaceWith(dir, "fragment.glsl", withCrLf(applicationShader("fragment.glsl")));
     },
     Outcome::Runs, nullptr},
    {"VertexOf32MB",
     [](const ScratchDir& dir) {
         replaceWith(dir, "vertex.glsl", paddedTo32MB(applicationShader("vertex.glsl")));
     },
     Outcome::Runs, nullptr},
    {"VertexOfExactly64MiB", [](const ScratchDir& dir) { sparseVertexShader(dir, 64 * MiB); },
     Outcome::Runs, nullptr},
    {"VertexOneByteOver64MiB", [](const ScratchDir& dir) { sparseVertexShader(dir, 64 * MiB + 1); },
     Outcome::ReadFails, "vertex.glsl"},
    {"VertexOf2GB", [](const ScratchDir& dir) { sparseVertexShader(dir, 2 * GB); },
     Outcome::ReadFails, "vertex.glsl"},
    {"VertexOf100GB", [](const ScratchDir& dir) { sparseVertexShader(dir, 100 * GB); },
     Outcome::ReadFails, "vertex.glsl"},
};

// In the sanitizer build the tests run with the environment that keeps
// Mesa's own allocations at exit from counting as leaks (see CMakeLists.txt),
// and the programs inherit it. Matched suppressions would still be listed on
// standard error at exit, after the messages under test; this turns the
// list off. Other builds ignore the variable.
Process::Environment programEnvironment() {
    const char* old = std::getenv("LSAN_OPTIONS");
    const std::string quiet = "print_suppressions=0";
    return {{"LSAN_OPTIONS", old && *old ? std::string(old) + ":" + quiet : quiet}};
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A heading line, then the driver's log. The log's wording is the driver's;
// Mesa's marks each problem with "error", and ends its log with an end of
// line, after which the loader writes one more.
void expectHeadingThenLog(const std::string& err, const std::string& heading) {
    const std::vector<std::string> all = lines(err);
    ASSERT_GE(all.size(), 2u) << err;
    EXPECT_EQ(all[0], heading);
    const std::string log = err.substr(heading.size() + 1);
    EXPECT_NE(log.find("error"), std::string::npos) << "no driver log after the heading:\n" << err;
    EXPECT_EQ(err.back(), '\n');
    // Only one report, and nothing else wrote to standard error.
    EXPECT_EQ(err.find(heading, 1), std::string::npos) << err;
    EXPECT_EQ(err.find("Failed to read"), std::string::npos) << err;
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
}

// Runs the copy of the program in dir and checks that it fails as `outcome`
// says, naming namedFile where the message names a file.
void expectFailure(const ScratchDir& dir, Outcome outcome, const char* namedFile) {
    Process program({dir.file("tarnik")}, dir.path(), programEnvironment());
    const int status = program.wait(ExitTimeout);
    if (status == -1) {
        program.kill();
        FAIL() << "still running after " << ExitTimeout << " s; standard error so far:\n"
               << program.stderrText();
    }
    EXPECT_EQ(status, 1) << program.stderrText();
    EXPECT_EQ(program.stdoutText(), "");

    const std::string err = program.stderrText();
    switch (outcome) {
        case Outcome::ReadFails:
            EXPECT_EQ(err, "Failed to read " + std::string(namedFile) + "\n");
            break;
        case Outcome::CompileFails:
            expectHeadingThenLog(err, std::string(namedFile) + " failed to compile:");
            break;
        case Outcome::LinkFails:
            expectHeadingThenLog(err, "Shader program failed to link");
            break;
        case Outcome::Runs:
            break;
    }
}

// Copies of the program and of both application shaders.
void copyProgramAndShaders(const ScratchDir& dir) {
    // Mesa writes every GL error to standard error when MESA_DEBUG is set.
    // The start-up tests ask for that; here it would only add noise.
    unsetenv("MESA_DEBUG");
    for (const char* name : {"tarnik", "vertex.glsl", "fragment.glsl"}) {
        std::filesystem::copy_file(buildFile(name), dir.file(name));
    }
}

class ShaderFilesDisplay : public ::testing::TestWithParam<ShaderCase> {
protected:
    void SetUp() override { copyProgramAndShaders(dir_); }

    ScratchDir dir_;
};

}  // namespace

TEST_P(ShaderFilesDisplay, ReportsOrRuns) {
    const ShaderCase& c = GetParam();
    c.prepare(dir_);
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    VirtualDisplay display;

    if (c.outcome == Outcome::Runs) {
        TarnikOptions options;
        options.workingDir = dir_.path();
        TarnikApp app(dir_.file("tarnik"), options);  // throws unless it draws a first frame
        EXPECT_TRUE(waitForControls(app)) << "standard output:\n" << app.stdoutText();
        EXPECT_EQ(app.stderrText(), "");
        EXPECT_EQ(app.quit("q"), 0);
        return;
    }

    expectFailure(dir_, c.outcome, c.namedFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShaderFilesDisplay, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ShaderCase>& info) {
                             return info.param.name;
                         });

// A file of the largest size there is: its size + 1 is no longer a file
// size, so the loader must not compute it. ext4 stops at 16 TiB, so where
// the scratch folder's file system refuses the size, the case moves to a
// tmpfs (/dev/shm), which takes it.
TEST(ShaderFilesDisplayLargest, VertexOfTheLargestFileSizeCannotBeRead) {
    const off_t largest = std::numeric_limits<off_t>::max();
    auto dir = std::make_unique<ScratchDir>();
    const std::string probe = dir->file("size-probe");
    const int refused = writeSparse(probe, "", largest);
    std::remove(probe.c_str());
    if (refused == EFBIG) {
        struct stat info;
        if (stat("/dev/shm", &info) != 0 || !S_ISDIR(info.st_mode)) {
            GTEST_SKIP() << "no file system here takes a file of " << largest << " bytes";
        }
        dir = std::make_unique<ScratchDir>("/dev/shm");
    }
    copyProgramAndShaders(*dir);
    sparseVertexShader(*dir, largest);
    if (HasFatalFailure()) {
        return;
    }
    VirtualDisplay display;
    expectFailure(*dir, Outcome::ReadFails, "vertex.glsl");
}
