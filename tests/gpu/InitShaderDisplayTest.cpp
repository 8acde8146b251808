// InitShader in this process, against a real GL 3.2 core context.
//
// GLEW reaches every GL 2.0+ entry point through a pointer variable
// (glShaderSource is __glewShaderSource, and so on). Pointing one at a
// wrapper lets a test watch what the loader hands to the driver, or make
// the driver answer what Mesa never answers; the wrappers call the real
// entry point for everything else.
#include "ShaderFiles.h"

#include "FailingArrayNew.h"  // this binary's operator new[] can be made to fail
#include "GlContext.h"
#include "InitShader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Puts a GLEW entry point back when the test ends.
template <typename Pointer>
class Hook {
public:
    Hook(Pointer& entry, Pointer wrapper) : entry_(entry), real_(entry) { entry = wrapper; }
    ~Hook() { entry_ = real_; }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

private:
    Pointer& entry_;
    Pointer real_;
};

// What glShaderSource received, one entry per call.
struct SourceCall {
    GLsizei count;
    bool lengthsGiven;
    std::string text;  // the first string, up to its terminating 0
};
std::vector<SourceCall> sourceCalls;
PFNGLSHADERSOURCEPROC realShaderSource = nullptr;

void GLAPIENTRY recordShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings,
                                   const GLint* lengths) {
    sourceCalls.push_back(
        {count, lengths != nullptr, count > 0 ? std::string(strings[0]) : std::string()});
    realShaderSource(shader, count, strings, lengths);
}

struct SourceCase {
    const char* name;
    std::string vertex;
    std::string fragment;
};

}  // namespace

// The files' bytes arrive unchanged (carriage returns and all), as one
// null-terminated string per stage, vertex first; and the program that is
// returned is the current one.
TEST(InitShaderDisplay, SourcesReachTheCompilerByteForByte) {
    GlContext& gl = GlContext::get();
    const std::string vertex = readBytes(buildFile("vertex.glsl"));
    const std::string fragment = readBytes(buildFile("fragment.glsl"));
    const SourceCase cases[] = {
        {"as built", vertex, fragment},
        {"CR LF line ends", withCrLf(vertex), withCrLf(fragment)},
        {"vertex padded to 32 MB", paddedTo32MB(vertex), fragment},
    };
    ASSERT_NE(withCrLf(vertex), vertex);

    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeBytes(dir.file("vertex.glsl"), c.vertex);
        writeBytes(dir.file("fragment.glsl"), c.fragment);

        sourceCalls.clear();
        realShaderSource = __glewShaderSource;
        GLuint program = 0;
        {
            Hook<PFNGLSHADERSOURCEPROC> hook(__glewShaderSource, recordShaderSource);
            program = Kovra::InitShader(dir.file("vertex.glsl").c_str(),
                                        dir.file("fragment.glsl").c_str());
        }
        ASSERT_EQ(sourceCalls.size(), 2u);
        for (const SourceCall& call : sourceCalls) {
            EXPECT_EQ(call.count, 1);
            EXPECT_FALSE(call.lengthsGiven);
        }
        EXPECT_TRUE(sourceCalls[0].text == c.vertex) << "vertex source differs from the file";
        EXPECT_TRUE(sourceCalls[1].text == c.fragment) << "fragment source differs from the file";

        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_NE(program, 0u);
        EXPECT_EQ(GLuint(current), program);
        EXPECT_EQ(GlContext::drainErrors(), GLenum(GL_NO_ERROR));
    }
    glUseProgram(gl.program());
}

// ---------------------------------------------------------------------------
// An info log of length 0. Mesa always explains a failed compile or link,
// so these wrappers play a driver that reports GL_INFO_LOG_LENGTH 0 and
// writes nothing into the buffer: the loader must still print a valid,
// empty string, which makes an empty line after the heading.
//
// InitShader ends the process, so each case runs as a death test. The
// "threadsafe" style starts the child as a fresh run of this program, which
// builds its own context instead of sharing the parent's X connection.
// ---------------------------------------------------------------------------

namespace {

PFNGLGETSHADERIVPROC realGetShaderiv = nullptr;
PFNGLGETPROGRAMIVPROC realGetProgramiv = nullptr;

void GLAPIENTRY getShaderivNoLog(GLuint shader, GLenum name, GLint* value) {
    realGetShaderiv(shader, name, value);
    if (name == GL_INFO_LOG_LENGTH) {
        *value = 0;
    }
}

void GLAPIENTRY getProgramivNoLog(GLuint program, GLenum name, GLint* value) {
    realGetProgramiv(program, name, value);
    if (name == GL_INFO_LOG_LENGTH) {
        *value = 0;
    }
}

void GLAPIENTRY writeNoLog(GLuint, GLsizei, GLsizei* length, GLchar*) {
    if (length != nullptr) {
        *length = 0;
    }
}

// The child inherits this process's environment. In the sanitizer build
// LeakSanitizer would list the suppressions it used after the messages under
// test; turn that list off (other builds ignore the variable).
void quietLeakSuppressions() {
    const char* old = std::getenv("LSAN_OPTIONS");
    const std::string quiet = "print_suppressions=0";
    setenv("LSAN_OPTIONS", (old && *old ? std::string(old) + ":" + quiet : quiet).c_str(), 1);
}

[[noreturn]] void buildWithoutLogs(const std::string& vertexFile, const std::string& fragmentFile) {
    GlContext::get();
    realGetShaderiv = __glewGetShaderiv;
    realGetProgramiv = __glewGetProgramiv;
    __glewGetShaderiv = getShaderivNoLog;
    __glewGetProgramiv = getProgramivNoLog;
    __glewGetShaderInfoLog = writeNoLog;
    __glewGetProgramInfoLog = writeNoLog;
    Kovra::InitShader(vertexFile.c_str(), fragmentFile.c_str());
    std::fputs("InitShader returned\n", stderr);
    std::exit(2);
}

}  // namespace

TEST(InitShaderDisplayDeathTest, EmptyCompileLogGivesAnEmptyLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quietLeakSuppressions();
    EXPECT_EXIT(buildWithoutLogs(buildFile("vertex.glsl"), testShader("undeclared.frag.glsl")),
                ::testing::ExitedWithCode(1),
                ::testing::EndsWith("/undeclared.frag.glsl failed to compile:\n\n"));
}

TEST(InitShaderDisplayDeathTest, EmptyLinkLogGivesAnEmptyLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quietLeakSuppressions();
    EXPECT_EXIT(
        buildWithoutLogs(testShader("no_vcolor.vert.glsl"), testShader("vec3_color.frag.glsl")),
        ::testing::ExitedWithCode(1), ::testing::EndsWith("Shader program failed to link\n\n"));
}

// A source whose buffer cannot be allocated counts as a file that cannot be
// read: the message and status 1, not an uncaught std::bad_alloc.
[[noreturn]] void buildWithoutMemoryForTheSource(const std::string& vertexFile) {
    GlContext::get();
    FailArrayNew failing(1);  // the source buffer is the next array allocated
    Kovra::InitShader(vertexFile.c_str(), buildFile("fragment.glsl").c_str());
    std::fputs("InitShader returned\n", stderr);
    std::exit(2);
}

TEST(InitShaderDisplayDeathTest, SourceBufferThatCannotBeAllocatedIsAReadFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quietLeakSuppressions();
    const std::string vertex = buildFile("vertex.glsl");
    EXPECT_EXIT(buildWithoutMemoryForTheSource(vertex), ::testing::ExitedWithCode(1),
                ::testing::EndsWith("Failed to read " + vertex + "\n"));
}
