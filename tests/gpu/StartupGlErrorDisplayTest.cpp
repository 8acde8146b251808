// Start-up of the real programs raises no GL error.
//
// With MESA_DEBUG set, Mesa writes a line to standard error for every GL error
// it records (MesaErrors.h), so a clean standard error means that window
// set-up, the shader program, the lookups, every mesh upload and the frames
// raised none. To be sure whole frames were drawn after start-up, the test
// waits for the controls text (the end of start-up) and then for the frame
// of one more key press: r, which resets what is still in its start state.
//
// The second test shows that the switch works: a vertex shader without
// vColor makes every mesh's colour attribute set-up fail, and Mesa says so.
#include "ShaderFiles.h"

#include "ControlsText.h"
#include "MesaErrors.h"
#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

namespace {

class StartupGlErrorDisplay : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(StartupGlErrorDisplay, RaisesNoGlErrorInStartUpAndFirstFrames) {
    VirtualDisplay display;
    TarnikApp app(GetParam(), withMesaDebug());
    ASSERT_TRUE(waitForControls(app)) << app.stderrText();
    app.press("r");
    EXPECT_EQ(app.stderrText(), "");
    EXPECT_EQ(app.quit("q"), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, StartupGlErrorDisplay,
                         ::testing::Values("tarnik", "tarnik_start"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST(StartupGlErrorDisplayCheck, MesaDebugReportsAProvokedError) {
    ScratchDir dir;
    std::filesystem::copy_file(buildFile("tarnik"), dir.file("tarnik"));
    writeBytes(dir.file("vertex.glsl"), readBytes(testShader("no_vcolor.vert.glsl")));
    writeBytes(dir.file("fragment.glsl"), readBytes(testShader("plain.frag.glsl")));

    VirtualDisplay display;
    TarnikOptions options = withMesaDebug();
    options.workingDir = dir.path();
    TarnikApp app(dir.file("tarnik"), options);
    ASSERT_TRUE(waitForControls(app)) << app.stderrText();
    const std::string err = app.stderrText();
    EXPECT_TRUE(mesaReported(err, "GL_INVALID_VALUE", "glEnableVertexAttribArray")) << err;
    app.process().kill();
}
