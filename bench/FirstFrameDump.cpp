// first_frame_dump: writes tarnik's start-up and first frame as C++ that replays them.
//
//     first_frame_dump OUTPUT.cpp
//
// The application's own code (app/main.cpp, see AppModule.h) runs here exactly as tarnik
// runs it up to its first frame: init(), then reshape(512, 512) for the window's first
// size, then display(). No window and no GL context are needed: every GL and GLUT call
// that code makes is caught and written out, with its arguments, as one line of C++:
//   - the GLEW entry points are function pointers, which are set to recording functions;
//   - the entry points of OpenGL 1.1, glutSwapBuffers and InitShader are plain symbols;
//     this program is linked with --wrap for them (see CMakeLists.txt), so that calls from
//     the application's code reach the __wrap_ functions below instead.
// Vertex data and matrices are written as constants, every float as a hexadecimal literal
// (the same bits). Names the driver gives out (vertex arrays, buffers, the program) and
// locations it answers are kept in variables of the replay, so the replay uses whatever
// its own driver hands out, as tarnik does.
//
// The output defines replayStartUp() (everything init() does) and replayFirstFrame()
// (everything the first display() does); tarnik_minimal (MinimalProgram.cpp) calls them.
// Anything else the code calls has no recording function and crashes here: a change in
// what start-up or the frame calls cannot go unnoticed.
#include "App.h"

#include "InitShader.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::ostringstream globals;         // constants and the variables that hold names
std::ostringstream* calls;          // the body being written
std::map<long, std::string> names;  // a recorded name or location -> its variable
int constants = 0;

// Names handed out here are far apart for each kind, so each stands for one variable.
long nextName = 1000;

std::string hex(float f) {
    char text[32];
    std::snprintf(text, sizeof text, "%af", double(f));
    return text;
}

std::string floatConstant(const GLfloat* data, long count) {
    const std::string name = "constant" + std::to_string(constants++);
    globals << "const GLfloat " << name << "[" << count << "] = {";
    for (long i = 0; i < count; ++i) {
        globals << (i % 8 == 0 ? "\n    " : " ") << hex(data[i]) << ",";
    }
    globals << "\n};\n";
    return name;
}

std::string enumName(GLenum value) {
    static const std::map<GLenum, std::string> known = {
        {GL_ARRAY_BUFFER, "GL_ARRAY_BUFFER"},
        {GL_STATIC_DRAW, "GL_STATIC_DRAW"},
        {GL_FLOAT, "GL_FLOAT"},
        {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
        {GL_TRIANGLES, "GL_TRIANGLES"},
        {GL_TRIANGLE_STRIP, "GL_TRIANGLE_STRIP"},
        {GL_TRIANGLE_FAN, "GL_TRIANGLE_FAN"},
        {GL_LINES, "GL_LINES"},
        {GL_LINE_STRIP, "GL_LINE_STRIP"},
        {GL_LINE_LOOP, "GL_LINE_LOOP"},
        {GL_POINTS, "GL_POINTS"},
    };
    auto found = known.find(value);
    if (found != known.end()) {
        return found->second;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// A name the driver would give out: recorded as a variable of the replay.
long newName(const std::string& variable) {
    const long name = nextName;
    nextName += 1000;
    names[name] = variable;
    return name;
}

std::string nameOf(long name) {
    if (name == 0) {
        return "0";
    }
    auto found = names.find(name);
    if (found == names.end()) {
        std::fprintf(stderr, "first_frame_dump: %ld was never handed out\n", name);
        std::exit(1);
    }
    return found->second;
}

int arrays = 0;

void GLAPIENTRY recordGenVertexArrays(GLsizei n, GLuint* out) {
    const std::string array = "vertexArrays" + std::to_string(arrays++);
    globals << "GLuint " << array << "[" << n << "];\n";
    *calls << "    glGenVertexArrays(" << n << ", " << array << ");\n";
    for (GLsizei i = 0; i < n; ++i) {
        out[i] = GLuint(newName(array + "[" + std::to_string(i) + "]"));
    }
}

void GLAPIENTRY recordGenBuffers(GLsizei n, GLuint* out) {
    const std::string array = "buffers" + std::to_string(arrays++);
    globals << "GLuint " << array << "[" << n << "];\n";
    *calls << "    glGenBuffers(" << n << ", " << array << ");\n";
    for (GLsizei i = 0; i < n; ++i) {
        out[i] = GLuint(newName(array + "[" + std::to_string(i) + "]"));
    }
}

void GLAPIENTRY recordBindVertexArray(GLuint array) {
    *calls << "    glBindVertexArray(" << nameOf(array) << ");\n";
}

void GLAPIENTRY recordBindBuffer(GLenum target, GLuint buffer) {
    *calls << "    glBindBuffer(" << enumName(target) << ", " << nameOf(buffer) << ");\n";
}

void GLAPIENTRY recordBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    const std::string source =
        data ? floatConstant(static_cast<const GLfloat*>(data), long(size) / 4) : "nullptr";
    *calls << "    glBufferData(" << enumName(target) << ", " << size << ", " << source << ", "
           << enumName(usage) << ");\n";
}

void GLAPIENTRY recordBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                    const void* data) {
    const std::string source = floatConstant(static_cast<const GLfloat*>(data), long(size) / 4);
    *calls << "    glBufferSubData(" << enumName(target) << ", " << offset << ", " << size << ", "
           << source << ");\n";
}

GLint GLAPIENTRY recordGetAttribLocation(GLuint program, const GLchar* attribute) {
    const std::string variable = std::string(attribute) + std::to_string(nextName / 1000);
    globals << "GLint " << variable << ";\n";
    *calls << "    " << variable << " = glGetAttribLocation(" << nameOf(program) << ", \""
           << attribute << "\");\n";
    return GLint(newName(variable));
}

GLint GLAPIENTRY recordGetUniformLocation(GLuint program, const GLchar* uniform) {
    const std::string variable = uniform;
    globals << "GLint " << variable << ";\n";
    *calls << "    " << variable << " = glGetUniformLocation(" << nameOf(program) << ", \""
           << uniform << "\");\n";
    return GLint(newName(variable));
}

void GLAPIENTRY recordEnableVertexAttribArray(GLuint index) {
    *calls << "    glEnableVertexAttribArray(" << nameOf(index) << ");\n";
}

void GLAPIENTRY recordVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                          GLboolean normalized, GLsizei stride,
                                          const void* pointer) {
    *calls << "    glVertexAttribPointer(" << nameOf(index) << ", " << size << ", "
           << enumName(type) << ", " << (normalized ? "GL_TRUE" : "GL_FALSE") << ", " << stride
           << ", reinterpret_cast<const GLvoid*>(" << reinterpret_cast<std::uintptr_t>(pointer)
           << "));\n";
}

void GLAPIENTRY recordUseProgram(GLuint program) {
    *calls << "    glUseProgram(" << nameOf(program) << ");\n";
}

void GLAPIENTRY recordUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    *calls << "    glUniform4fv(" << nameOf(location) << ", " << count << ", "
           << floatConstant(value, 4L * count) << ");\n";
}

void GLAPIENTRY recordUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                       const GLfloat* value) {
    *calls << "    glUniformMatrix4fv(" << nameOf(location) << ", " << count << ", "
           << (transpose ? "GL_TRUE" : "GL_FALSE") << ", " << floatConstant(value, 16L * count)
           << ");\n";
}

}  // namespace

extern "C" {
void __wrap_glClear(GLbitfield mask) {
    std::string bits;
    if (mask & GL_COLOR_BUFFER_BIT)
        bits += "GL_COLOR_BUFFER_BIT";
    if (mask & GL_DEPTH_BUFFER_BIT)
        bits += bits.empty() ? "GL_DEPTH_BUFFER_BIT" : " | GL_DEPTH_BUFFER_BIT";
    if (mask & ~GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT))
        bits = std::to_string(mask);
    *calls << "    glClear(" << bits << ");\n";
}
void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    *calls << "    glDrawArrays(" << enumName(mode) << ", " << first << ", " << count << ");\n";
}
void __wrap_glEnable(GLenum capability) {
    *calls << "    glEnable(" << enumName(capability) << ");\n";
}
void __wrap_glLineWidth(GLfloat width) { *calls << "    glLineWidth(" << hex(width) << ");\n"; }
void __wrap_glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    *calls << "    glClearColor(" << hex(r) << ", " << hex(g) << ", " << hex(b) << ", " << hex(a)
           << ");\n";
}
void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    *calls << "    glViewport(" << x << ", " << y << ", " << width << ", " << height << ");\n";
}
void __wrap_glutSwapBuffers() { *calls << "    glutSwapBuffers();\n"; }
}

// InitShader reads, compiles and links for real in the replay.
extern "C" GLuint __wrap__ZN5Kovra10InitShaderEPKcS1_(const char* vertexFile,
                                                      const char* fragmentFile) {
    globals << "GLuint program;\n";
    *calls << "    program = InitShader(\"" << vertexFile << "\", \"" << fragmentFile << "\");\n";
    return GLuint(newName("program"));
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_frame_dump OUTPUT.cpp\n");
        return 2;
    }
    __glewGenVertexArrays = recordGenVertexArrays;
    __glewGenBuffers = recordGenBuffers;
    __glewBindVertexArray = recordBindVertexArray;
    __glewBindBuffer = recordBindBuffer;
    __glewBufferData = recordBufferData;
    __glewBufferSubData = recordBufferSubData;
    __glewGetAttribLocation = recordGetAttribLocation;
    __glewGetUniformLocation = recordGetUniformLocation;
    __glewEnableVertexAttribArray = recordEnableVertexAttribArray;
    __glewVertexAttribPointer = recordVertexAttribPointer;
    __glewUseProgram = recordUseProgram;
    __glewUniform4fv = recordUniform4fv;
    __glewUniformMatrix4fv = recordUniformMatrix4fv;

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
           "#include \"FirstFrame.h\"\n\n#include \"InitShader.h\"\n\n#include <GL/freeglut.h>\n\n"
           "namespace {\n\n"
        << globals.str() << "\n}  // namespace\n\n"
        << "void replayStartUp() {\n"
        << startUp.str() << "}\n\n"
        << "void replayFirstFrame() {\n"
        << firstFrame.str() << "}\n";
    return out ? 0 : 1;
}
