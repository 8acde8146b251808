// GlRecorder: the one way to watch the calls a program makes to OpenGL, GLEW and GLUT.
//
// While a GlRecorder exists, every call on the list below is recorded as a RecordedCall,
// handed to onCall and kept in calls(), then passed on to the library it was meant for.
// Tests read the calls of the scene library, the exercise kit's probe acts at each buffer
// swap, and the benchmarks switch GL off or write the calls out as C++.
//
// What it catches, and how. A program reaches these functions in two ways, so the recorder
// listens in two places, both set up by tarnik_record_gl(target) in tools/CMakeLists.txt:
//   - functions that libGL, libglut and libGLEW export by name: glClear, glClearColor,
//     glEnable, glLineWidth, glViewport, glDrawArrays, glutSwapBuffers, glutMainLoop,
//     glutPostRedisplay and glewInit. The target is linked with GNU ld's --wrap=NAME for
//     each, so that every call of NAME in the target's own code and in the static
//     libraries it links comes to __wrap_NAME (GlRecorder.cpp), which records it and
//     calls the library's own function, __real_NAME;
//   - functions that GLEW loads at run time (everything above OpenGL 1.1): the program
//     calls them through GLEW's function pointers (glUniform4fv is a macro for
//     __glewUniform4fv). The recorder puts its own functions into the pointers of the
//     kinds below from UniformMatrix4fv on, and gives GLEW's back when it goes. glewInit
//     fills the pointers anew, so the wrapped glewInit puts the recorder's functions in
//     again: a recorder made before glewInit (a global, say) works.
// Nothing else is caught: a call of any other GL function goes straight to the driver.
// With no recorder alive, the wrapped functions just pass each call on.
//
//     GlRecorder recorder;               // from here on
//     shapes.drawCube(vec4(1, 1, 1, 1));
//     recorder.texts()                   // "glUniform4fv(2, 1, {1, 1, 1, 1})", ...
//
// When a call is reported. onCall sees each call before it is passed on, with one
// exception: a call that gives something back (a name, a location, a status) is reported
// once it has its answer, in the fields named below. So glutMainLoop is reported before
// the loop starts and glutSwapBuffers before the buffers are swapped.
//
// Without GL. With passOn false no call reaches GL, GLEW or GLUT (a program without a
// context can run its GL code this way), and the recorder answers the calls that give
// something back: glGenVertexArrays, glGenBuffers, glCreateProgram, glCreateShader,
// glGetAttribLocation and glGetUniformLocation get numbers from one counter, 1, 2, 3, ...,
// so that each number stands for one name or location; glGetShaderiv and glGetProgramiv
// answer GL_TRUE (compiled, linked); glewInit answers GLEW_OK.
//
// One recorder at a time; records from construction to destruction. Calls that onCall
// makes itself are not recorded. A recorder with keep false and no onCall builds no
// record at all, so switching GL off with one allocates nothing. Values are kept exactly
// as passed; text() writes floats with 9 significant digits, enough to tell any two
// floats apart.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

struct RecordedCall {
    enum Kind {
        // Exported by name and wrapped at link time.
        Clear,
        ClearColor,
        Enable,
        LineWidth,
        Viewport,
        DrawArrays,
        SwapBuffers,
        MainLoop,
        PostRedisplay,
        GlewInit,
        // Loaded by GLEW and caught through its pointers.
        UniformMatrix4fv,
        Uniform4fv,
        GenVertexArrays,
        BindVertexArray,
        GenBuffers,
        BindBuffer,
        BufferData,
        BufferSubData,
        GetAttribLocation,
        EnableVertexAttribArray,
        VertexAttribPointer,
        GetUniformLocation,
        UseProgram,
        CreateProgram,
        CreateShader,
        ShaderSource,
        CompileShader,
        GetShaderiv,
        AttachShader,
        LinkProgram,
        GetProgramiv,
    };
    explicit RecordedCall(Kind k) : kind(k) {}

    Kind kind;
    // The arguments, named as OpenGL's reference names the parameters; each kind fills
    // those it has. Answers given back are marked so.
    std::vector<GLuint> names;        // every object name in the call, in argument order: the
                                      // vertex array, buffer, program or shader, or the
                                      // attribute index; glGenVertexArrays, glGenBuffers,
                                      // glCreateProgram, glCreateShader: the new names (answer)
    GLint location = -1;              // uniform calls; glGet...Location: the location (answer)
    std::vector<GLfloat> values;      // glUniform*: count * 4 or count * 16 floats;
                                      // glClearColor: r, g, b, a; glLineWidth: the width;
                                      // glBuffer(Sub)Data: the data as floats (none for null)
    std::string name;                 // glGet...Location: the attribute's or uniform's name
    std::string source;               // glShaderSource: the strings, joined
    GLsizei count = 0;                // glUniform*, glShaderSource, glDrawArrays
    GLboolean transpose = GL_FALSE;   // glUniformMatrix4fv
    GLenum mode = 0;                  // glDrawArrays
    GLint first = 0;                  // glDrawArrays
    GLbitfield mask = 0;              // glClear
    GLenum cap = 0;                   // glEnable
    GLenum target = 0;                // glBindBuffer, glBufferData, glBufferSubData
    GLenum usage = 0;                 // glBufferData
    GLsizeiptr size = 0;              // glBufferData, glBufferSubData: bytes;
                                      // glVertexAttribPointer: components per vertex
    GLintptr offset = 0;              // glBufferSubData; glVertexAttribPointer's pointer
    GLenum type = 0;                  // glCreateShader; glVertexAttribPointer
    GLboolean normalized = GL_FALSE;  // glVertexAttribPointer
    GLsizei stride = 0;               // glVertexAttribPointer
    GLenum pname = 0;                 // glGetShaderiv, glGetProgramiv
    GLint param = 0;                  // glGetShaderiv, glGetProgramiv (answer)
    GLint x = 0, y = 0;               // glViewport
    GLsizei width = 0, height = 0;    // glViewport

    // The call as C, e.g. "glDrawArrays(GL_TRIANGLES, 0, 36)"; names given back follow
    // an arrow: "glGenVertexArrays(2) -> {1, 2}".
    std::string text() const;
};

// The names of the enums and bits the recorded calls use ("GL_TRIANGLES",
// "GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT"); any other value in hexadecimal.
std::string glEnumText(GLenum value);
std::string glClearMaskText(GLbitfield mask);

// The texts of single calls, in the format of text(), for tests to state what they expect.
std::string uniform4fvText(GLint location, const GLfloat* value);  // one vec4
std::string bindVertexArrayText(GLuint name);
std::string drawArraysText(GLenum mode, GLint first, GLsizei count);

class GlRecorder {
public:
    GlRecorder();   // starts recording; only one recorder at a time
    ~GlRecorder();  // stops, and gives GLEW its pointers back

    GlRecorder(const GlRecorder&) = delete;
    GlRecorder& operator=(const GlRecorder&) = delete;

    std::function<void(const RecordedCall&)> onCall;  // each call (see above for when)
    bool keep = true;                                 // keep the calls in calls()
    bool passOn = true;  // false: pass nothing on, answer instead (see above)

    const std::vector<RecordedCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    std::vector<std::string> texts() const;

private:
    friend struct GlRecorderHooks;  // the recording functions, in GlRecorder.cpp
    std::vector<RecordedCall> calls_;
    GLuint nextAnswer_ = 1;
    bool reporting_ = false;  // onCall is running
};
