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

std::string boolean(GLboolean value) { return value ? "GL_TRUE" : "GL_FALSE"; }

// One call as the replay's line of C++.
std::string replayOf(const RecordedCall& call) {
    using Call = RecordedCall;
    // The variable of the call's first name (for the calls that take one).
    const auto n0 = [&call] { return nameOf(call.names.at(0)); };
    switch (call.kind) {
        case Call::Clear:
            return "glClear(" + glClearMaskText(call.mask) + ")";
        case Call::ClearColor:
            return "glClearColor(" + hex(call.values[0]) + ", " + hex(call.values[1]) + ", " +
                   hex(call.values[2]) + ", " + hex(call.values[3]) + ")";
        case Call::Enable:
            return "glEnable(" + glEnumText(call.cap) + ")";
        case Call::LineWidth:
            return "glLineWidth(" + hex(call.values[0]) + ")";
        case Call::Viewport:
            return "glViewport(" + std::to_string(call.x) + ", " + std::to_string(call.y) + ", " +
                   std::to_string(call.width) + ", " + std::to_string(call.height) + ")";
        case Call::DrawArrays:
            return "glDrawArrays(" + glEnumText(call.mode) + ", " + std::to_string(call.first) +
                   ", " + std::to_string(call.count) + ")";
        case Call::SwapBuffers:
            return "glutSwapBuffers()";
        case Call::UniformMatrix4fv:
            return "glUniformMatrix4fv(" + nameOf(GLuint(call.location)) + ", " +
                   std::to_string(call.count) + ", " + boolean(call.transpose) + ", " +
                   floatConstant(call.values) + ")";
        case Call::Uniform4fv:
            return "glUniform4fv(" + nameOf(GLuint(call.location)) + ", " +
                   std::to_string(call.count) + ", " + floatConstant(call.values) + ")";
        case Call::GenVertexArrays:
        case Call::GenBuffers: {
            const bool arrays = call.kind == Call::GenVertexArrays;
            const std::string count = std::to_string(call.names.size());
            const std::string array =
                newVariable("GLuint", arrays ? "vertexArrays" : "buffers", "[" + count + "]");
            for (size_t i = 0; i < call.names.size(); ++i) {
                answer(array + "[" + std::to_string(i) + "]", call.names[i]);
            }
            return std::string(arrays ? "glGenVertexArrays(" : "glGenBuffers(") + count + ", " +
                   array + ")";
        }
        case Call::BindVertexArray:
            return "glBindVertexArray(" + n0() + ")";
        case Call::BindBuffer:
            return "glBindBuffer(" + glEnumText(call.target) + ", " + n0() + ")";
        case Call::BufferData:
            return "glBufferData(" + glEnumText(call.target) + ", " + std::to_string(call.size) +
                   ", " + (call.values.empty() ? "nullptr" : floatConstant(call.values)) + ", " +
                   glEnumText(call.usage) + ")";
        case Call::BufferSubData:
            return "glBufferSubData(" + glEnumText(call.target) + ", " +
                   std::to_string(call.offset) + ", " + std::to_string(call.size) + ", " +
                   floatConstant(call.values) + ")";
        case Call::GetAttribLocation:
        case Call::GetUniformLocation: {
            const std::string variable =
                answer(newVariable("GLint", call.name), GLuint(call.location));
            const char* function = call.kind == Call::GetAttribLocation ? "glGetAttribLocation"
                                                                        : "glGetUniformLocation";
            return variable + " = " + function + "(" + n0() + ", \"" + call.name + "\")";
        }
        case Call::EnableVertexAttribArray:
            return "glEnableVertexAttribArray(" + n0() + ")";
        case Call::VertexAttribPointer:
            return "glVertexAttribPointer(" + n0() + ", " + std::to_string(call.size) + ", " +
                   glEnumText(call.type) + ", " + boolean(call.normalized) + ", " +
                   std::to_string(call.stride) + ", reinterpret_cast<const GLvoid*>(" +
                   std::to_string(call.offset) + "))";
        case Call::UseProgram:
            return "glUseProgram(" + n0() + ")";
        case Call::CreateProgram:
            return answer(newVariable("GLuint", "program"), call.names[0]) + " = glCreateProgram()";
        case Call::CreateShader:
            return answer(newVariable("GLuint", "shader"), call.names[0]) + " = glCreateShader(" +
                   glEnumText(call.type) + ")";
        case Call::ShaderSource:  // the strings, joined into one
            return "glShaderSource(" + n0() + ", 1, &" + sourceConstant(call.source) + ", nullptr)";
        case Call::CompileShader:
            return "glCompileShader(" + n0() + ")";
        case Call::AttachShader:
            return "glAttachShader(" + n0() + ", " + nameOf(call.names[1]) + ")";
        case Call::LinkProgram:
            return "glLinkProgram(" + n0() + ")";
        case Call::GetShaderiv:
        case Call::GetProgramiv: {
            if (variables.count("status") == 0) {
                newVariable("GLint", "status");
            }
            const char* function =
                call.kind == Call::GetShaderiv ? "glGetShaderiv" : "glGetProgramiv";
            return std::string(function) + "(" + n0() + ", " + glEnumText(call.pname) +
                   ", &status)";
        }
        default:
            fail("the replay does not know " + call.text());
    }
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
