// The real programs on a display that cannot give an OpenGL 3.2 core-profile
// context, as on old laptops and in many virtual machines.
//
// Mesa plays such a display: with MESA_GL_VERSION_OVERRIDE=3.1 (or lower)
// its GLX refuses a 3.2 core context exactly as an old driver does, with
// the X error GLXBadFBConfig, and a plain context reports that version. The
// program must say so in one line on standard error and end with status 1,
// where freeglut used to leave it to Xlib's "X Error of failed request".
// With an override of 3.2 the same display gives the context, and the
// program runs.
#include "ShaderFiles.h"

#include "ControlsText.h"
#include "Process.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const double ExitTimeout = 60;  // seconds; only a hang comes near it

struct Refusal {
    const char* program;
    const char* version;  // what the display offers
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.program << " on OpenGL " << r.version; }

// In the sanitizer build LeakSanitizer would list the suppressions it used
// after the message under test; this turns the list off.
std::string quietLeakOptions() {
    const char* old = std::getenv("LSAN_OPTIONS");
    return old && *old ? std::string(old) + ":print_suppressions=0" : "print_suppressions=0";
}

class CoreContextDisplay : public ::testing::TestWithParam<Refusal> {};

}  // namespace

TEST_P(CoreContextDisplay, RefusedContextGivesOneLineAndStatus1) {
    const Refusal& r = GetParam();
    VirtualDisplay display;
    Process program(
        {buildFile(r.program)}, TARNIK_BUILD_DIR,
        {{"MESA_GL_VERSION_OVERRIDE", r.version}, {"LSAN_OPTIONS", quietLeakOptions()}});
    const int status = program.wait(ExitTimeout);
    if (status == -1) {
        program.kill();
        FAIL() << "still running after " << ExitTimeout << " s; standard error so far:\n"
               << program.stderrText();
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(program.stdoutText(), "");
    // One line: the message, then what Mesa says of itself, e.g. "Mesa 22.3.6".
    const std::string err = program.stderrText();
    const std::string start =
        "Tarnik needs an OpenGL 3.2 core-profile context; this display offers OpenGL " +
        std::string(r.version) + " (Mesa ";
    EXPECT_EQ(err.substr(0, start.size()), start) << err;
    ASSERT_GE(err.size(), start.size() + 3) << err;
    EXPECT_EQ(err.substr(err.size() - 3), ").\n") << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one line:\n" << err;
}

INSTANTIATE_TEST_SUITE_P(Displays, CoreContextDisplay,
                         ::testing::Values(Refusal{"tarnik", "3.1"}, Refusal{"tarnik", "2.1"},
                                           Refusal{"tarnik_start", "3.1"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             std::string version = info.param.version;
                             version.erase(version.find('.'), 1);  // "3.1" -> "31"
                             return std::string(info.param.program) + "_OpenGL" + version;
                         });

TEST(CoreContextDisplayControl, DisplayWithOpenGL32RunsTheProgram) {
    VirtualDisplay display;
    TarnikOptions options;
    options.env = {{"MESA_GL_VERSION_OVERRIDE", "3.2"}};
    TarnikApp app("tarnik", options);  // throws unless it draws a first frame
    EXPECT_TRUE(waitForControls(app));
    EXPECT_EQ(app.stderrText(), "");
    EXPECT_EQ(app.quit("q"), 0);
}
