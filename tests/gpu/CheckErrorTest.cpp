// ErrorString and the draining loop of _CheckError, without a GL context.
//
// Mesa records only one error at a time (the first, until glGetError takes
// it), so a real context never has several distinct errors pending; other
// drivers do. To test the loop with several, this file compiles its own copy
// of CheckError.h (its functions have internal linkage) with glGetError
// standing for a scripted queue of codes.
#include <GL/glew.h>

#include <cstdio>
#include <deque>

namespace {
std::deque<GLenum> scriptedErrors;  // what the next glGetError calls return

GLenum scriptedGetError() {
    if (scriptedErrors.empty()) {
        return GL_NO_ERROR;
    }
    const GLenum e = scriptedErrors.front();
    scriptedErrors.pop_front();
    return e;
}
}  // namespace

#define glGetError scriptedGetError
#include "CheckError.h"
#undef glGetError

#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ErrorString, GivesTheNameOfEveryTableCode) {
    const struct {
        GLenum code;
        const char* text;
    } table[] = {
        {0x0000, "GL_NO_ERROR"},       {0x0500, "GL_INVALID_ENUM"},
        {0x0501, "GL_INVALID_VALUE"},  {0x0502, "GL_INVALID_OPERATION"},
        {0x0503, "GL_STACK_OVERFLOW"}, {0x0504, "GL_STACK_UNDERFLOW"},
        {0x0505, "GL_OUT_OF_MEMORY"},
    };
    for (const auto& row : table) {
        ASSERT_NE(ErrorString(row.code), nullptr) << std::hex << row.code;
        EXPECT_STREQ(ErrorString(row.code), row.text) << std::hex << row.code;
    }
}

// Codes outside the table still give a readable text, and never one that
// names another code of the table.
TEST(ErrorString, GivesAValidTextForOtherCodes) {
    const char* const tableTexts[] = {
        "GL_NO_ERROR",       "GL_INVALID_ENUM",    "GL_INVALID_VALUE", "GL_INVALID_OPERATION",
        "GL_STACK_OVERFLOW", "GL_STACK_UNDERFLOW", "GL_OUT_OF_MEMORY"};
    for (GLenum code : {GLenum(0x0506), GLenum(0x0507), GLenum(0x0001), GLenum(0x04FF),
                        GLenum(0x1234), GLenum(0xFFFFFFFF)}) {
        const char* text = ErrorString(code);
        ASSERT_NE(text, nullptr) << std::hex << code;
        EXPECT_GT(std::strlen(text), 0u) << std::hex << code;
        for (const char* other : tableTexts) {
            EXPECT_STRNE(text, other) << std::hex << code;
        }
    }
}

class CheckErrorDrain : public ::testing::Test {
protected:
    void SetUp() override { scriptedErrors.clear(); }
};

TEST_F(CheckErrorDrain, NothingPendingGivesOneNoErrorLine) {
    const std::string err = captureStderr([] { _CheckError("scene.cpp", 42); });
    EXPECT_EQ(err, "[scene.cpp:42] GL_NO_ERROR\n");
}

TEST_F(CheckErrorDrain, WritesOneLinePerPendingErrorInOrder) {
    scriptedErrors = {GL_INVALID_ENUM, GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_OUT_OF_MEMORY};
    const std::string err = captureStderr([] { _CheckError("Car.cpp", 7); });
    EXPECT_EQ(err,
              "[Car.cpp:7] GL_INVALID_ENUM\n"
              "[Car.cpp:7] GL_INVALID_VALUE\n"
              "[Car.cpp:7] GL_INVALID_OPERATION\n"
              "[Car.cpp:7] GL_OUT_OF_MEMORY\n");
    EXPECT_TRUE(scriptedErrors.empty());  // none left pending
}
