// first_frame_dump: writes tarnik's start-up and first frame as C++ that replays them.
//
//     first_frame_dump OUTPUT.cpp      (run where the shaders are: the build folder)
//
// The application's own code (app/main.cpp, declared in App.h) runs here exactly as tarnik
// runs it up to its first frame: init(), then reshape(512, 512) for the window's first
// size, then display(). No window and no GL context are needed: a GlRecorder (tools/
// GlRecorder.h) that passes nothing on catches every GL and GLUT call that code makes,
// the shader loader's included, and each is written out, with its arguments, as one line
// of C++. Vertex data and matrices are written as constants, every float as a hexadecimal
// literal (the same bits), and the shader sources as string constants. The recorder
// answers the calls that hand out names and locations with numbers of its own, each
// standing for one thing; the replay keeps each in a variable, so that it uses whatever
// its own driver hands out, as tarnik does.
//
// The output defines replayStartUp() (everything init() does) and replayFirstFrame()
// (everything the first display() does); tarnik_minimal (MinimalProgram.cpp) calls them.
// A call the replay does not know ends this program with status 1, and a GLEW entry point
// the recorder does not catch has no function here and crashes it: a change in what
// start-up or the frame calls cannot go unnoticed.
#include "App.h"

#include "GlRecorder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

std::ostringstream globals;           // constants and the variables that hold answers
std::ostringstream* calls = nullptr;  // the body being written
std::map<GLuint, std::string> names;  // a number the recorder answered -> its variable
std::set<std::string> variables;
int constants = 0;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "first_frame_dump: %s\n", message.c_str());
    std::exit(1);
}

std::string hex(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%af", double(f));
    return text;
}

std::string floatConstant(const std::vector<GLfloat>& data) {
    const std::string name = "constant" + std::to_string(constants++);
    globals << "const GLfloat " << name << "[" << data.size() << "] = {";
    for (size_t i = 0; i < data.size(); ++i) {
        globals << (i % 8 == 0 ? "\n    " : " ") << hex(data[i]) << ",";
    }
    globals << "\n};\n";
    return name;
}

std::string sourceConstant(const std::string& source) {
    if (source.find(")glsl\"") != std::string::npos) {
        fail("a shader source holds the end of its raw string literal");
    }
    const std::string name = "source" + std::to_string(constants++);
    globals << "const GLchar* const " << name << " = R\"glsl(" << source << ")glsl\";\n";
    return name;
}

// A new variable of the replay named after `base` (with a number if the name is taken),
// declared as `type` with `extent` ("[8]" for an array).
std::string newVariable(const std::string& type, const std::string& base,
                        const std::string& extent = "") {
    std::string name = base;
    for (int i = 2; variables.count(name) != 0; ++i) {
        name = base + std::to_string(i);
    }
    variables.insert(name);
    globals << type << " " << name << extent << ";\n";
    return name;
}

// The variable that holds the number the recorder answered.
std::string nameOf(GLuint number) {
    if (number == 0) {
        return "0";
    }
    auto found = names.find(number);
    if (found == names.end()) {
        fail(std::to_string(number) + " was never handed out");
    }
    return found->second;
}

std::string answer(const std::string& variable, GLuint number) {
    names[number] = variable;
    return variable;
}

// A value of a call as the replay writes it: as the recorded text does, but with every
// number the recorder answered as the replay's variable, floats as hexadecimal literals
// and data as constants.
std::string replayOf(const RecordedValue& value) {
    switch (value.form) {
        case RecordedValue::Float:
            return hex(value.floats.at(0));
        case RecordedValue::Name:
        case RecordedValue::Location:
            return nameOf(GLuint(value.number));
        case RecordedValue::Floats:
            return floatConstant(value.floats);
        case RecordedValue::Data:
            return value.floats.empty() ? "nullptr" : floatConstant(value.floats);
        case RecordedValue::Offset:
            return "reinterpret_cast<const GLvoid*>(" + std::to_string(value.number) + ")";
        case RecordedValue::Sources:  // the strings, joined into one
            return "1, &" + sourceConstant(value.text) + ", nullptr";
        case RecordedValue::GivenNames: {
            const std::string count = std::to_string(value.names.size());
            const std::string array = newVariable("GLuint", value.text, "[" + count + "]");
            for (size_t i = 0; i < value.names.size(); ++i) {
                answer(array + "[" + std::to_string(i) + "]", value.names[i]);
            }
            return array;
        }
        case RecordedValue::GivenValue:  // every status into one variable
            if (variables.count("status") == 0) {
                newVariable("GLint", "status");
            }
            return "&status";
        default:
            return value.written();
    }
}

// One call as the replay's line of C++. A name or location the call returns goes into a
// new variable, named as the list of recorded calls says (GlRecorderCalls.def).
std::string replayOf(const RecordedCall& call) {
    // Not part of a start-up or a frame: the replay does not make them.
    if (call.kind == RecordedCall::GlewInit || call.kind == RecordedCall::MainLoop ||
        call.kind == RecordedCall::PostRedisplay) {
        fail("the replay does not know " + call.text());
    }
    std::string assigned, arguments;
    for (const RecordedValue& value : call.arguments) {
        if (value.form == RecordedValue::GivenName) {
            assigned = answer(newVariable("GLuint", value.text), GLuint(value.number)) + " = ";
        } else if (value.form == RecordedValue::GivenLocation) {
            assigned = answer(newVariable("GLint", value.text), GLuint(value.number)) + " = ";
        } else {
            arguments += (arguments.empty() ? "" : ", ") + replayOf(value);
        }
    }
    return assigned + call.function() + "(" + arguments + ")";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_frame_dump OUTPUT.cpp\n");
        return 2;
    }
    GlRecorder recorder;
    recorder.passOn = false;
    recorder.keep = false;
    recorder.onCall = [](const RecordedCall& call) { *calls << "    " << replayOf(call) << ";\n"; };

    // init() prints the controls: not part of the replay.
    if (!std::freopen("/dev/null", "w", stdout)) {
        return 1;
    }
    std::ostringstream startUp, resize, firstFrame;
    calls = &startUp;
    init();
    // The window's first size, as reported before the first frame. The replay's own
    // reshape() sets the viewport, whatever the size.
    calls = &resize;
    reshape(512, 512);
    calls = &firstFrame;
    display();
    std::cout.flush();

    std::ofstream out(argv[1]);
    out << "// Generated by first_frame_dump (bench/FirstFrameDump.cpp) from tarnik's own code:\n"
           "// the GL calls of its start-up and its first frame, with every argument a constant.\n"
           "#include \"FirstFrame.h\"\n\n#include <GL/glew.h>\n#include <GL/freeglut.h>\n\n"
           "namespace {\n\n"
        << globals.str() << "\n}  // namespace\n\n"
        << "void replayStartUp() {\n"
        << startUp.str() << "}\n\n"
        << "void replayFirstFrame() {\n"
        << firstFrame.str() << "}\n";
    return out ? 0 : 1;
}
