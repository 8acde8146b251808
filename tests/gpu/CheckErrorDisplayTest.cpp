// _CheckError against a real GL 3.2 core context (Mesa under Xvfb): errors
// raised by real calls, reported with their names and taken off the queue.
#include "CheckError.h"
#include "GlContext.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Calls that each raise one known error in a core-profile context.
struct Provocation {
    const char* what;
    std::function<void()> call;
    const char* error;
};

const std::vector<Provocation>& provocations() {
    static const std::vector<Provocation> all = {
        {"glEnable of no capability", [] { glEnable(0x1234); }, "GL_INVALID_ENUM"},
        {"glLineWidth(-1)", [] { glLineWidth(-1.0f); }, "GL_INVALID_VALUE"},
        {"glBindVertexArray of a name never generated", [] { glBindVertexArray(123456); },
         "GL_INVALID_OPERATION"},
    };
    return all;
}

class CheckErrorDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        GlContext::get();
        GlContext::drainErrors();
    }
};

}  // namespace

TEST_F(CheckErrorDisplay, NothingPendingWritesOneNoErrorLine) {
    EXPECT_EQ(captureStderr([] { _CheckError("frame.cpp", 12); }), "[frame.cpp:12] GL_NO_ERROR\n");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CheckErrorDisplay, MacroTagsTheCallersFileAndLine) {
    int line = 0;
    const std::string err = captureStderr([&] {
        CheckError();
        line = __LINE__ - 1;  // the line of the call
    });
    EXPECT_EQ(err, "[" + std::string(__FILE__) + ":" + std::to_string(line) + "] GL_NO_ERROR\n");
}

TEST_F(CheckErrorDisplay, ReportsEachRealErrorByName) {
    for (const Provocation& p : provocations()) {
        SCOPED_TRACE(p.what);
        p.call();
        EXPECT_EQ(captureStderr([] { _CheckError("mesh.cpp", 3); }),
                  "[mesh.cpp:3] " + std::string(p.error) + "\n");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// All three calls raise their errors before the check. Mesa keeps only the
// first until it is taken, so it reports one line; a driver that queues
// several reports them in order. Either way nothing is left pending.
TEST_F(CheckErrorDisplay, SeveralRaisedErrorsAreReportedInOrderAndDrained) {
    std::string expected;
    std::vector<std::string> possible;
    for (const Provocation& p : provocations()) {
        p.call();
        expected += "[many.cpp:9] " + std::string(p.error) + "\n";
        possible.push_back(expected);
    }
    const std::string err = captureStderr([] { _CheckError("many.cpp", 9); });
    EXPECT_NE(std::find(possible.begin(), possible.end(), err), possible.end())
        << "reported:\n"
        << err << "raised, in order:\n"
        << expected;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
