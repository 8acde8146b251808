// Start-up of the real programs raises no GL error.
//
// With MESA_DEBUG set, Mesa writes "Mesa: User error: ..." to standard error
// for every GL error it records, so a clean standard error up to the first
// frame means that window set-up, the shader program, the lookups, every
// mesh upload and the first frame raised none. The second test shows that
// the switch works: a vertex shader without vColor makes each mesh's colour
// attribute set-up fail, and Mesa says so.
#include "ShaderFiles.h"

#include "TarnikApp.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

namespace {

TarnikOptions mesaDebug() {
    TarnikOptions options;
    options.env = {{"MESA_DEBUG", "1"}};
    return options;
}

class StartupGlErrorDisplay : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(StartupGlErrorDisplay, RaisesNoGlErrorUpToTheFirstFrame) {
    VirtualDisplay display;
    TarnikApp app(GetParam(), mesaDebug());  // returns after the first frame
    EXPECT_EQ(app.stderrText(), "");
    EXPECT_EQ(app.quit("q"), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, StartupGlErrorDisplay, ::testing::Values("tarnik", "tarnik_start"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(StartupGlErrorDisplayCheck, MesaDebugReportsAProvokedError) {
    ScratchDir dir;
    std::filesystem::copy_file(buildFile("tarnik"), dir.file("tarnik"));
    writeBytes(dir.file("vertex.glsl"), readBytes(testShader("no_vcolor.vert.glsl")));
    writeBytes(dir.file("fragment.glsl"), readBytes(testShader("plain.frag.glsl")));

    VirtualDisplay display;
    TarnikOptions options = mesaDebug();
    options.workingDir = dir.path();
    TarnikApp app(dir.file("tarnik"), options);
    const std::string err = app.stderrText();
    EXPECT_NE(err.find("Mesa: User error: GL_INVALID_VALUE in glEnableVertexAttribArray"), std::string::npos)
        << err;
    app.process().kill();
}
