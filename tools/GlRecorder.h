// GlRecorder: the one way to watch the calls a program makes to OpenGL, GLEW and GLUT.
//
// While a GlRecorder exists, every call on the list in GlRecorderCalls.def (one row a
// call: how it is caught, its parameters, what is recorded of it) is recorded as a RecordedCall,
// handed to onCall and kept in calls(), then passed on to the library it was meant for.
// Tests read the calls of the scene library, the exercise kit's probe acts at each buffer
// swap, and the benchmarks switch GL off or write the calls out as C++.
//
// What it catches, and how. A program reaches these functions in two ways, so the recorder
// listens in two places, both set up by tarnik_record_gl(target) in tools/CMakeLists.txt:
//   - functions that libGL, libglut and libGLEW export by name (the list's LINKED rows:
//     glClear, glDrawArrays, glutSwapBuffers, glewInit, ...). The target is linked with
//     GNU ld's --wrap=NAME for each, so that every call of NAME in the target's own code and in the
//     static libraries it links comes to __wrap_NAME (GlRecorder.cpp), which records it and calls
//     the library's own function, __real_NAME;
//   - functions that GLEW loads at run time (everything above OpenGL 1.1): the program
//     calls them through GLEW's function pointers (glUniform4fv is a macro for
//     __glewUniform4fv). The recorder puts its own functions into the pointers of the
//     list's LOADED rows, and gives GLEW's back when it goes. glewInit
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
// once it has its answer, which is its last value. So glutMainLoop is reported before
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
#include <utility>
#include <vector>

// One value of a recorded call: an argument as passed, or what the call gave back.
struct RecordedValue {
    // What the value is, which says how text() writes it.
    enum Form {
        Number,     // a count, size, offset or coordinate: "36"
        Enum,       // a GLenum by its name: "GL_TRIANGLES" (glEnumText)
        ClearMask,  // glClear's bits: "GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT"
        Boolean,    // "GL_TRUE" or "GL_FALSE"
        Float,      // one float, in floats: "0.5"
        Name,       // a vertex array, buffer, program or shader, or an attribute's index
        Location,   // a uniform's location
        Floats,     // a uniform's values, count * 4 or count * 16: "{1, 0, 0, 1}"
        Data,       // a buffer's data as floats: "{...}", or "NULL" for none
        Offset,     // glVertexAttribPointer's pointer, an offset into the buffer: "12"
        String,     // an attribute's or uniform's name, in text: "\"vPosition\""
        Sources,    // glShaderSource's strings: their count, and in text all of them
                    // joined: "1, \"void main() {}\""
        // What the call gave back, written after an arrow: "-> 3".
        GivenNames,     // the names glGen* handed out, in names: "{1, 2}"
        GivenName,      // the name glCreate* returned
        GivenLocation,  // the location glGet*Location returned
        GivenValue,     // what glGet*iv wrote: "1"
    };
    Form form;
    const char* parameter;        // the C function's parameter; "result" for what it returns
    GLint64 number = 0;           // the forms that are one number
    std::vector<GLfloat> floats;  // Float, Floats, Data
    std::vector<GLuint> names;    // GivenNames
    std::string text;             // String, Sources; GivenNames, GivenName, GivenLocation:
                                  // what the replay names the variable that keeps them

    bool given() const { return form >= GivenNames; }
    // The value as text() writes it, e.g. "GL_TRIANGLES", "{1, 0, 0, 1}".
    std::string written() const;
};

struct RecordedCall {
    // The calls on the list in GlRecorderCalls.def, in its order: first those exported by
    // name and wrapped at link time, then those GLEW loads.
    enum Kind {
#define GL_EACH_CALL(link, Kind, function) Kind,
#include "GlRecorderCalls.def"
    };
    RecordedCall(Kind k, std::vector<RecordedValue> values)
        : kind(k), arguments(std::move(values)) {}

    Kind kind;
    // The values, in the order of the C function's parameters; what the call gave back
    // (a name, a location, a status) last.
    std::vector<RecordedValue> arguments;

    const char* function() const;  // "glDrawArrays"
    // The value that came from `parameter` ("count", "value"; "result" for what the call
    // returned); throws std::out_of_range if the call has none.
    const RecordedValue& argument(const std::string& parameter) const;
    // Every object name in the call, in argument order, those it gave back included: the
    // vertex array, buffer, program or shader, or the attribute index.
    std::vector<GLuint> names() const;

    // The call as C, e.g. "glDrawArrays(GL_TRIANGLES, 0, 36)"; what it gave back follows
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
