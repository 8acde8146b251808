// GlRecorder.cpp: the recording functions (see GlRecorder.h for what is caught and how).
#include "GlRecorder.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <utility>

// The recorder alive now, and what every recording function asks of it.
struct GlRecorderHooks {
    // Set by the GlRecorder constructor and cleared by its destructor, so it is null whenever no
    // recorder lives. record() and answer() use it without a check: record() is called only after
    // watching() gave true, and answer() only after passingOn() gave false, and both results imply
    // a live recorder.
    static GlRecorder* active;

    // Whether anyone wants the call: a recorder that keeps or reports calls, and the call
    // not made by its own onCall. A recorder that wants neither builds no record, so
    // switching GL off with it costs no allocation.
    static bool watching() {
        // The null test comes first because the rest reads the recorder. While reporting_ is set,
        // calls made from inside onCall are left out, which keeps onCall from being entered again
        // for its own GL calls without end.
        return active != nullptr && !active->reporting_ && (active->keep || active->onCall);
    }
    // The functions wrapped at link time stay in the program with no recorder alive, so null has
    // to count as passing on. reporting_ plays no part here: a GL call made inside onCall is not
    // recorded, but it still reaches the driver or still gets an answer.
    static bool passingOn() { return active == nullptr || active->passOn; }

    // Takes the finished record and may leave it emptied, so a caller must not use it afterwards.
    // Callers build the record only inside an if on watching().
    static void record(RecordedCall& call) {
        if (active->onCall) {
            // Raised just for the length of onCall; it is what watching() looks at to ignore the
            // calls onCall makes itself.
            active->reporting_ = true;
            active->onCall(call);
            active->reporting_ = false;
        }
        // Keeping comes after reporting because the move empties the record, and onCall must see
        // it whole. keep is read only now, so a change onCall makes to it already counts for this
        // call.
        if (active->keep) {
            active->calls_.push_back(std::move(call));
        }
    }

    // The next answer of a recorder that passes nothing on.
    static GLuint answer() { return active->nextAnswer_++; }
};

// Null before any recorder is built, so GL calls made that early go straight through.
GlRecorder* GlRecorderHooks::active = nullptr;

namespace {

using Hooks = GlRecorderHooks;

std::string floatText(GLfloat value) {
    std::ostringstream out;
    // Nine significant digits are enough to tell any two different floats apart, so equal texts
    // mean equal values. Short values stay short: 0.5f gives 0.5, while 0.1f gives 0.100000001.
    out.precision(9);
    out << value;
    return out.str();
}

// Writes the values flat, with no grouping by vector or matrix: 1 and 0.5 give {1, 0.5}, and an
// empty list gives {}.
std::string floatsText(const std::vector<GLfloat>& values) {
    std::string text = "{";
    for (size_t i = 0; i < values.size(); ++i) {
        // The separator goes before each element but the first, so there is none to cut off at the
        // end.
        text += (i ? ", " : "") + floatText(values[i]);
    }
    return text + "}";
}

std::string namesText(const std::vector<GLuint>& names) {
    std::string text = "{";
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i ? ", " : "") + std::to_string(names[i]);
    }
    return text + "}";
}

// ---------------------------------------------------------------------------
// The functions GLEW loads: the recorder's own go into GLEW's pointers.
// ---------------------------------------------------------------------------

// GLEW's pointers as the recorder found them (the driver's, or null before glewInit).
struct GlewPointers {
    // Each member has the exact type of its GLEW pointer, which replace() needs. A newly caught
    // GLEW function needs a member here, a line in installRecordingFunctions() and in
    // restoreGlewPointers(), and a kind that RecordedCall::text() can write.
    PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv;
    PFNGLUNIFORM4FVPROC uniform4fv;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray;
    PFNGLGENBUFFERSPROC genBuffers;
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLBUFFERDATAPROC bufferData;
    PFNGLBUFFERSUBDATAPROC bufferSubData;
    PFNGLGETATTRIBLOCATIONPROC getAttribLocation;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
    PFNGLUSEPROGRAMPROC useProgram;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
};
// Filled by installRecordingFunctions() and read at each call, so pointers saved anew after
// glewInit take effect at once. A recorder that passes calls on needs them non-null by the time of
// the call; one that answers by itself never calls through them and so can work with no GL
// context.
GlewPointers driver;

// GLAPIENTRY gives the function the calling convention that GLEW's pointer type expects; without
// it the types would differ on platforms where the convention matters. This function shows the
// order used for calls that give nothing back: record first, then pass on, so onCall runs before
// the driver has seen the call.
void GLAPIENTRY recordUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                       const GLfloat* value) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::UniformMatrix4fv);
        call.location = location;
        call.count = count;
        call.transpose = transpose;
        // The floats are copied, since the caller may change or free its array after the call. A
        // matrix has 16 of them, so a count of 2 copies 32.
        call.values.assign(value, value + 16 * count);
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.uniformMatrix4fv(location, count, transpose, value);
    }
}

void GLAPIENTRY recordUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::Uniform4fv);
        call.location = location;
        call.count = count;
        // Four floats to a vector: a count of 3 copies 12.
        call.values.assign(value, value + 4 * count);
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.uniform4fv(location, count, value);
    }
}

// glGenVertexArrays and glGenBuffers: the new names, from the driver or answered.
void generate(RecordedCall::Kind kind, PFNGLGENBUFFERSPROC driverGenerate, GLsizei n, GLuint* out) {
    // The names must exist before they can be recorded, so here the driver or the counter goes
    // first and the record follows. glGenBuffers and glGenVertexArrays have the same signature,
    // which lets one pointer type serve for both.
    if (Hooks::passingOn()) {
        driverGenerate(n, out);
    } else {
        for (GLsizei i = 0; i < n; ++i) {
            // All answers come from one counter, shared by buffers, vertex arrays, programs,
            // shaders and locations. With the counter at 5, asking for three buffers gives 5, 6
            // and 7, and the next uniform location is 8. A number therefore is not given twice for
            // different things, and inserting a call shifts the later answers.
            out[i] = Hooks::answer();
        }
    }
    if (Hooks::watching()) {
        RecordedCall call(kind);
        // out must have room for n names. With n of 0 nothing is written and the record holds an
        // empty list.
        call.names.assign(out, out + n);
        Hooks::record(call);
    }
}

void GLAPIENTRY recordGenVertexArrays(GLsizei n, GLuint* arrays) {
    generate(RecordedCall::GenVertexArrays, driver.genVertexArrays, n, arrays);
}

void GLAPIENTRY recordGenBuffers(GLsizei n, GLuint* buffers) {
    generate(RecordedCall::GenBuffers, driver.genBuffers, n, buffers);
}

void GLAPIENTRY recordBindVertexArray(GLuint array) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::BindVertexArray);
        // A single name is kept as a list of one, the same field the generating calls fill. Name
        // 0, which unbinds, is recorded like any other.
        call.names = {array};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.bindVertexArray(array);
    }
}

void GLAPIENTRY recordBindBuffer(GLenum target, GLuint buffer) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::BindBuffer);
        call.target = target;
        call.names = {buffer};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.bindBuffer(target, buffer);
    }
}

// Reads the buffer's bytes as floats, whatever the caller stored there. Null data, with which
// glBufferData only reserves storage, gives an empty list, and text() then writes NULL.
std::vector<GLfloat> bufferFloats(const void* data, GLsizeiptr size) {
    const GLfloat* floats = static_cast<const GLfloat*>(data);
    // sizeof is unsigned, so it is cast to keep the division signed like size. The quotient counts
    // whole floats: 48 bytes give 12.
    return data ? std::vector<GLfloat>(floats, floats + size / GLsizeiptr(sizeof(GLfloat)))
                : std::vector<GLfloat>();
}

void GLAPIENTRY recordBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::BufferData);
        call.target = target;
        // The size in bytes is kept beside the values, because with null data it is the only trace
        // of how much storage was asked for.
        call.size = size;
        call.values = bufferFloats(data, size);
        call.usage = usage;
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.bufferData(target, size, data, usage);
    }
}

void GLAPIENTRY recordBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size,
                                    const void* data) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::BufferSubData);
        call.target = target;
        // Offset and size are both in bytes, as GL takes them, while values counts floats: offset
        // 16 means the data starts at the fifth float of the buffer.
        call.offset = offset;
        call.size = size;
        call.values = bufferFloats(data, size);
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.bufferSubData(target, offset, size, data);
    }
}

// glGetAttribLocation and glGetUniformLocation: the location, from the driver or answered.
GLint locate(RecordedCall::Kind kind, PFNGLGETUNIFORMLOCATIONPROC driverLocate, GLuint program,
             const GLchar* name) {
    // The location is part of the record, so it is fetched first. A driver's -1, GL's sign for a
    // name that is not active in the program, is recorded and returned unchanged.
    const GLint location =
        Hooks::passingOn() ? driverLocate(program, name) : GLint(Hooks::answer());
    if (Hooks::watching()) {
        RecordedCall call(kind);
        call.names = {program};
        call.name = name;
        call.location = location;
        Hooks::record(call);
    }
    return location;
}

GLint GLAPIENTRY recordGetAttribLocation(GLuint program, const GLchar* name) {
    return locate(RecordedCall::GetAttribLocation, driver.getAttribLocation, program, name);
}

GLint GLAPIENTRY recordGetUniformLocation(GLuint program, const GLchar* name) {
    return locate(RecordedCall::GetUniformLocation, driver.getUniformLocation, program, name);
}

void GLAPIENTRY recordEnableVertexAttribArray(GLuint index) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::EnableVertexAttribArray);
        call.names = {index};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.enableVertexAttribArray(index);
    }
}

void GLAPIENTRY recordVertexAttribPointer(GLuint index, GLint size, GLenum type,
                                          GLboolean normalized, GLsizei stride,
                                          const void* pointer) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::VertexAttribPointer);
        call.names = {index};
        // The same field holds bytes for the buffer calls and here the number of components per
        // vertex, so its meaning depends on the kind.
        call.size = size;
        call.type = type;
        call.normalized = normalized;
        call.stride = stride;
        // With a buffer bound, GL takes this pointer argument as a byte offset into it. It is
        // turned into a number and never read through: a pointer made from 12 is recorded as
        // offset 12.
        call.offset = GLintptr(reinterpret_cast<std::uintptr_t>(pointer));
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.vertexAttribPointer(index, size, type, normalized, stride, pointer);
    }
}

// The calls that take one name and give nothing back: glUseProgram, glCompileShader,
// glLinkProgram.
void useName(RecordedCall::Kind kind, PFNGLUSEPROGRAMPROC driverCall, GLuint name) {
    // The three GL functions share one signature, so only the kind and the driver's pointer tell
    // them apart. Nothing comes back from the driver, so the record can be made before the call.
    if (Hooks::watching()) {
        RecordedCall call(kind);
        call.names = {name};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driverCall(name);
    }
}

void GLAPIENTRY recordUseProgram(GLuint program) {
    useName(RecordedCall::UseProgram, driver.useProgram, program);
}

void GLAPIENTRY recordCompileShader(GLuint shader) {
    useName(RecordedCall::CompileShader, driver.compileShader, shader);
}

void GLAPIENTRY recordLinkProgram(GLuint program) {
    useName(RecordedCall::LinkProgram, driver.linkProgram, program);
}

GLuint GLAPIENTRY recordCreateProgram() {
    // The new name is this call's result, so it is fetched before the record is built, and the
    // caller gets the same number that the record shows.
    const GLuint program = Hooks::passingOn() ? driver.createProgram() : Hooks::answer();
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::CreateProgram);
        call.names = {program};
        Hooks::record(call);
    }
    return program;
}

GLuint GLAPIENTRY recordCreateShader(GLenum type) {
    const GLuint shader = Hooks::passingOn() ? driver.createShader(type) : Hooks::answer();
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::CreateShader);
        // The shader type is recorded along with the answered name, so a reader of the records can
        // tell later which shader a bare number stands for.
        call.type = type;
        call.names = {shader};
        Hooks::record(call);
    }
    return shader;
}

void GLAPIENTRY recordShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                   const GLint* length) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::ShaderSource);
        call.names = {shader};
        call.count = count;
        for (GLsizei i = 0; i < count; ++i) {
            // GL allows a null length array, or a negative entry in it, for strings that end in a
            // null character; other entries give an exact length, and such a string need not be
            // terminated. The strings are joined in order: "abc" and "def" with lengths 2 and -1
            // become abdef.
            if (length != nullptr && length[i] >= 0) {
                call.source.append(string[i], size_t(length[i]));
            } else {
                call.source += string[i];
            }
        }
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.shaderSource(shader, count, string, length);
    }
}

// glGetShaderiv and glGetProgramiv: the answer, from the driver or GL_TRUE.
void query(RecordedCall::Kind kind, PFNGLGETSHADERIVPROC driverQuery, GLuint name, GLenum pname,
           GLint* param) {
    // Recording comes after the query, because the record includes what the caller gets. GL_TRUE
    // is written for every pname: compile and link status read as success, so set-up code carries
    // on without a driver, and GL_INFO_LOG_LENGTH reads as 1.
    if (Hooks::passingOn()) {
        driverQuery(name, pname, param);
    } else {
        *param = GL_TRUE;
    }
    if (Hooks::watching()) {
        RecordedCall call(kind);
        call.names = {name};
        call.pname = pname;
        call.param = *param;
        Hooks::record(call);
    }
}

void GLAPIENTRY recordGetShaderiv(GLuint shader, GLenum pname, GLint* param) {
    query(RecordedCall::GetShaderiv, driver.getShaderiv, shader, pname, param);
}

void GLAPIENTRY recordGetProgramiv(GLuint program, GLenum pname, GLint* param) {
    query(RecordedCall::GetProgramiv, driver.getProgramiv, program, pname, param);
}

void GLAPIENTRY recordAttachShader(GLuint program, GLuint shader) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::AttachShader);
        // Order matters: text() writes the first name as the program and the second as the shader.
        call.names = {program, shader};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        driver.attachShader(program, shader);
    }
}

// Saves GLEW's pointer in `saved` and puts the recorder's function in its place.
template <typename Function>
void replace(Function& glewPointer, Function& saved, Function recording) {
    // Saving must come before overwriting, or the driver's address would be lost. All three
    // parameters share one template type, so a recording function whose signature differs from
    // GLEW's does not compile.
    saved = glewPointer;
    glewPointer = recording;
}

// GLEW defines names such as glUseProgram as macros over these pointers, so changing a pointer
// redirects every later call made through GLEW. It runs in the constructor and again after a real
// glewInit. The pointers have to hold the driver's functions or null at that moment, since
// whatever they hold is saved as the driver's.
void installRecordingFunctions() {
    replace(__glewUniformMatrix4fv, driver.uniformMatrix4fv, recordUniformMatrix4fv);
    replace(__glewUniform4fv, driver.uniform4fv, recordUniform4fv);
    replace(__glewGenVertexArrays, driver.genVertexArrays, recordGenVertexArrays);
    replace(__glewBindVertexArray, driver.bindVertexArray, recordBindVertexArray);
    replace(__glewGenBuffers, driver.genBuffers, recordGenBuffers);
    replace(__glewBindBuffer, driver.bindBuffer, recordBindBuffer);
    replace(__glewBufferData, driver.bufferData, recordBufferData);
    replace(__glewBufferSubData, driver.bufferSubData, recordBufferSubData);
    replace(__glewGetAttribLocation, driver.getAttribLocation, recordGetAttribLocation);
    replace(__glewEnableVertexAttribArray, driver.enableVertexAttribArray,
            recordEnableVertexAttribArray);
    replace(__glewVertexAttribPointer, driver.vertexAttribPointer, recordVertexAttribPointer);
    replace(__glewGetUniformLocation, driver.getUniformLocation, recordGetUniformLocation);
    replace(__glewUseProgram, driver.useProgram, recordUseProgram);
    replace(__glewCreateProgram, driver.createProgram, recordCreateProgram);
    replace(__glewCreateShader, driver.createShader, recordCreateShader);
    replace(__glewShaderSource, driver.shaderSource, recordShaderSource);
    replace(__glewCompileShader, driver.compileShader, recordCompileShader);
    replace(__glewGetShaderiv, driver.getShaderiv, recordGetShaderiv);
    replace(__glewAttachShader, driver.attachShader, recordAttachShader);
    replace(__glewLinkProgram, driver.linkProgram, recordLinkProgram);
    replace(__glewGetProgramiv, driver.getProgramiv, recordGetProgramiv);
}

// The counterpart of installRecordingFunctions(), and it must cover the same pointers: one left
// out would go on leading to a recording function after the recorder is gone. Pointers that were
// null when saved become null again.
void restoreGlewPointers() {
    __glewUniformMatrix4fv = driver.uniformMatrix4fv;
    __glewUniform4fv = driver.uniform4fv;
    __glewGenVertexArrays = driver.genVertexArrays;
    __glewBindVertexArray = driver.bindVertexArray;
    __glewGenBuffers = driver.genBuffers;
    __glewBindBuffer = driver.bindBuffer;
    __glewBufferData = driver.bufferData;
    __glewBufferSubData = driver.bufferSubData;
    __glewGetAttribLocation = driver.getAttribLocation;
    __glewEnableVertexAttribArray = driver.enableVertexAttribArray;
    __glewVertexAttribPointer = driver.vertexAttribPointer;
    __glewGetUniformLocation = driver.getUniformLocation;
    __glewUseProgram = driver.useProgram;
    __glewCreateProgram = driver.createProgram;
    __glewCreateShader = driver.createShader;
    __glewShaderSource = driver.shaderSource;
    __glewCompileShader = driver.compileShader;
    __glewGetShaderiv = driver.getShaderiv;
    __glewAttachShader = driver.attachShader;
    __glewLinkProgram = driver.linkProgram;
    __glewGetProgramiv = driver.getProgramiv;
}

// A call with no arguments and no answer (the GLUT calls).
void recordPlain(RecordedCall::Kind kind) {
    if (Hooks::watching()) {
        RecordedCall call(kind);
        Hooks::record(call);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The functions exported by name, wrapped at link time (--wrap, see GlRecorder.h).
// ---------------------------------------------------------------------------
extern "C" {
// With --wrap, the linker sends references to glClear to __wrap_glClear and resolves
// __real_glClear to the library's own function. The names must match exactly, which is why they
// have C linkage and no C++ mangling. Each function wrapped this way needs its own linker option.
void __real_glClear(GLbitfield mask);
void __real_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void __real_glEnable(GLenum cap);
void __real_glLineWidth(GLfloat width);
void __real_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void __real_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void __real_glutSwapBuffers();
void __real_glutMainLoop();
void __real_glutPostRedisplay();
GLenum __real_glewInit();

// Unlike the GLEW functions, these are not switched in and out: they run with or without a
// recorder, and with none watching() is false and the call just goes through.
void __wrap_glClear(GLbitfield mask) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::Clear);
        call.mask = mask;
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        __real_glClear(mask);
    }
}

void __wrap_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::ClearColor);
        // Red, green, blue, alpha, in the order text() reads them back by index.
        call.values = {red, green, blue, alpha};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        __real_glClearColor(red, green, blue, alpha);
    }
}

void __wrap_glEnable(GLenum cap) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::Enable);
        call.cap = cap;
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        __real_glEnable(cap);
    }
}

void __wrap_glLineWidth(GLfloat width) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::LineWidth);
        // The width goes in the list of floats as its one element, and text() reads it from there.
        call.values = {width};
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        __real_glLineWidth(width);
    }
}

void __wrap_glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::Viewport);
        call.x = x;
        call.y = y;
        call.width = width;
        call.height = height;
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        __real_glViewport(x, y, width, height);
    }
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (Hooks::watching()) {
        RecordedCall call(RecordedCall::DrawArrays);
        call.mode = mode;
        call.first = first;
        call.count = count;
        Hooks::record(call);
    }
    if (Hooks::passingOn()) {
        __real_glDrawArrays(mode, first, count);
    }
}

void __wrap_glutSwapBuffers() {
    // Recorded before the swap, so onCall runs while the finished frame is still in the back
    // buffer.
    recordPlain(RecordedCall::SwapBuffers);
    if (Hooks::passingOn()) {
        __real_glutSwapBuffers();
    }
}

void __wrap_glutMainLoop() {
    // Must be recorded first, since GLUT's main loop normally does not return. When calls are not
    // passed on, this returns at once and starts no event loop.
    recordPlain(RecordedCall::MainLoop);
    if (Hooks::passingOn()) {
        __real_glutMainLoop();
    }
}

void __wrap_glutPostRedisplay() {
    // With passing on switched off, the request is recorded but GLUT never hears of it, so no
    // display callback follows from it.
    recordPlain(RecordedCall::PostRedisplay);
    if (Hooks::passingOn()) {
        __real_glutPostRedisplay();
    }
}

// glewInit fills GLEW's pointers with the driver's: a recorder alive puts its own back.
GLenum __wrap_glewInit() {
    // The answer when nothing is passed on: the caller sees success and continues, and GLEW's
    // pointers keep the recording functions the constructor put there.
    GLenum result = GLEW_OK;
    if (Hooks::passingOn()) {
        result = __real_glewInit();
        if (Hooks::active != nullptr) {
            // Must follow the real glewInit, which has just written the driver's addresses over
            // the recording functions. This second round saves those addresses, so a recorder
            // built before glewInit can pass calls on from here.
            installRecordingFunctions();
        }
    }
    // Recorded last, so the pointers are already in place when onCall runs. The result code is
    // returned but not kept in the record.
    recordPlain(RecordedCall::GlewInit);
    return result;
}
}

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

std::string glEnumText(GLenum value) {
    // Constants from different GL groups share one switch, so two with the same number cannot both
    // be listed: GL_ONE, for example, equals GL_LINES and would not compile as a further case.
    // Values not listed fall through to the hexadecimal text below.
    switch (value) {
        case GL_POINTS:
            return "GL_POINTS";
        case GL_LINES:
            return "GL_LINES";
        case GL_LINE_LOOP:
            return "GL_LINE_LOOP";
        case GL_LINE_STRIP:
            return "GL_LINE_STRIP";
        case GL_TRIANGLES:
            return "GL_TRIANGLES";
        case GL_TRIANGLE_STRIP:
            return "GL_TRIANGLE_STRIP";
        case GL_TRIANGLE_FAN:
            return "GL_TRIANGLE_FAN";
        case GL_DEPTH_TEST:
            return "GL_DEPTH_TEST";
        case GL_FLOAT:
            return "GL_FLOAT";
        case GL_ARRAY_BUFFER:
            return "GL_ARRAY_BUFFER";
        case GL_STATIC_DRAW:
            return "GL_STATIC_DRAW";
        case GL_VERTEX_SHADER:
            return "GL_VERTEX_SHADER";
        case GL_FRAGMENT_SHADER:
            return "GL_FRAGMENT_SHADER";
        case GL_COMPILE_STATUS:
            return "GL_COMPILE_STATUS";
        case GL_LINK_STATUS:
            return "GL_LINK_STATUS";
        case GL_INFO_LOG_LENGTH:
            return "GL_INFO_LOG_LENGTH";
    }
    // Room enough for a 32-bit value: 0x, eight digits and the closing null take 11 characters.
    // GL_DYNAMIC_DRAW, not in the list, comes out as 0x88E8.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string glClearMaskText(GLbitfield mask) {
    // The bits that can be written by name. A mask with a bit beyond these is written whole as one
    // number, so no bit is silently dropped: colour with stencil gives 0x4400.
    const GLbitfield known = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (mask == 0 || (mask & ~known) != 0) {
        return glEnumText(mask);
    }
    std::string text;
    if (mask & GL_COLOR_BUFFER_BIT) {
        text = "GL_COLOR_BUFFER_BIT";
    }
    if (mask & GL_DEPTH_BUFFER_BIT) {
        // The bar is added only if the colour bit has been written already, so the order is fixed:
        // both bits give GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT.
        text += text.empty() ? "GL_DEPTH_BUFFER_BIT" : " | GL_DEPTH_BUFFER_BIT";
    }
    return text;
}

// Gives the text RecordedCall::text() gives for a recorded call with a count of 1, such as
// glUniform4fv(3, 1, {1, 0, 0, 1}). text() builds its own string for that kind, so a change of
// format has to be made in both places. value must point to four floats.
std::string uniform4fvText(GLint location, const GLfloat* value) {
    return "glUniform4fv(" + std::to_string(location) + ", 1, " +
           floatsText({value[0], value[1], value[2], value[3]}) + ")";
}

// text() calls this for its own BindVertexArray case, so the two cannot drift apart.
std::string bindVertexArrayText(GLuint name) {
    return "glBindVertexArray(" + std::to_string(name) + ")";
}

// Also used by text(), so a call described from its arguments reads the same as the recorded one:
// glDrawArrays(GL_TRIANGLES, 0, 36).
std::string drawArraysText(GLenum mode, GLint first, GLsizei count) {
    return "glDrawArrays(" + glEnumText(mode) + ", " + std::to_string(first) + ", " +
           std::to_string(count) + ")";
}

// Writes the call as it would look in source, with any recorded answer after an arrow. Each kind
// reads only the fields its recording function filled, so a field added to one side needs the
// other changed too.
std::string RecordedCall::text() const {
    // at() checks the index, so a record lacking the name its kind needs throws std::out_of_range
    // instead of reading past the list.
    const auto nameAt = [this](size_t i) { return std::to_string(names.at(i)); };
    const auto data = [this] { return values.empty() ? std::string("NULL") : floatsText(values); };
    // There is no default case, which lets a compiler warn when a new kind has no text; a kind
    // without a case ends at the question mark.
    switch (kind) {
        case Clear:
            return "glClear(" + glClearMaskText(mask) + ")";
        case ClearColor:
            return "glClearColor(" + floatText(values.at(0)) + ", " + floatText(values.at(1)) +
                   ", " + floatText(values.at(2)) + ", " + floatText(values.at(3)) + ")";
        case Enable:
            return "glEnable(" + glEnumText(cap) + ")";
        case LineWidth:
            return "glLineWidth(" + floatText(values.at(0)) + ")";
        case Viewport:
            return "glViewport(" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                   std::to_string(width) + ", " + std::to_string(height) + ")";
        case DrawArrays:
            return drawArraysText(mode, first, count);
        case SwapBuffers:
            return "glutSwapBuffers()";
        case MainLoop:
            return "glutMainLoop()";
        case PostRedisplay:
            return "glutPostRedisplay()";
        case GlewInit:
            return "glewInit()";
        case UniformMatrix4fv:
            // The matrices are written as one flat list, in the order the caller passed them;
            // transpose is shown but not applied.
            return "glUniformMatrix4fv(" + std::to_string(location) + ", " + std::to_string(count) +
                   ", " + (transpose ? "GL_TRUE" : "GL_FALSE") + ", " + floatsText(values) + ")";
        case Uniform4fv:
            return "glUniform4fv(" + std::to_string(location) + ", " + std::to_string(count) +
                   ", " + floatsText(values) + ")";
        case GenVertexArrays:
            // The number asked for is not stored apart; it is the length of the name list. Two
            // arrays named 5 and 6 give glGenVertexArrays(2) -> {5, 6}.
            return "glGenVertexArrays(" + std::to_string(names.size()) + ") -> " + namesText(names);
        case BindVertexArray:
            return bindVertexArrayText(names.at(0));
        case GenBuffers:
            return "glGenBuffers(" + std::to_string(names.size()) + ") -> " + namesText(names);
        case BindBuffer:
            return "glBindBuffer(" + glEnumText(target) + ", " + nameAt(0) + ")";
        case BufferData:
            return "glBufferData(" + glEnumText(target) + ", " + std::to_string(size) + ", " +
                   data() + ", " + glEnumText(usage) + ")";
        case BufferSubData:
            return "glBufferSubData(" + glEnumText(target) + ", " + std::to_string(offset) + ", " +
                   std::to_string(size) + ", " + data() + ")";
        case GetAttribLocation:
            return "glGetAttribLocation(" + nameAt(0) + ", \"" + name + "\") -> " +
                   std::to_string(location);
        case EnableVertexAttribArray:
            return "glEnableVertexAttribArray(" + nameAt(0) + ")";
        case VertexAttribPointer:
            return "glVertexAttribPointer(" + nameAt(0) + ", " + std::to_string(size) + ", " +
                   glEnumText(type) + ", " + (normalized ? "GL_TRUE" : "GL_FALSE") + ", " +
                   std::to_string(stride) + ", " + std::to_string(offset) + ")";
        case GetUniformLocation:
            return "glGetUniformLocation(" + nameAt(0) + ", \"" + name + "\") -> " +
                   std::to_string(location);
        case UseProgram:
            return "glUseProgram(" + nameAt(0) + ")";
        case CreateProgram:
            return "glCreateProgram() -> " + nameAt(0);
        case CreateShader:
            return "glCreateShader(" + glEnumText(type) + ") -> " + nameAt(0);
        case ShaderSource:
            // The count is the number of strings passed, though the source shows them joined. Line
            // breaks and quotes in the source are written as they are.
            return "glShaderSource(" + nameAt(0) + ", " + std::to_string(count) + ", \"" + source +
                   "\")";
        case CompileShader:
            return "glCompileShader(" + nameAt(0) + ")";
        case GetShaderiv:
            return "glGetShaderiv(" + nameAt(0) + ", " + glEnumText(pname) + ") -> " +
                   std::to_string(param);
        case AttachShader:
            return "glAttachShader(" + nameAt(0) + ", " + nameAt(1) + ")";
        case LinkProgram:
            return "glLinkProgram(" + nameAt(0) + ")";
        case GetProgramiv:
            return "glGetProgramiv(" + nameAt(0) + ", " + glEnumText(pname) + ") -> " +
                   std::to_string(param);
    }
    return "?";
}

// ---------------------------------------------------------------------------
// The recorder
// ---------------------------------------------------------------------------

GlRecorder::GlRecorder() {
    // There is one active pointer and one set of saved GLEW pointers. A second recorder would save
    // the first one's functions as the driver's, and calls passed on would then lead back into
    // themselves.
    assert(Hooks::active == nullptr && "one GlRecorder at a time");
    Hooks::active = this;
    installRecordingFunctions();
}

// Puts GLEW's pointers back and then clears active, after which the link-time wrappers pass
// everything through. The recorder must outlive any code that still expects its answers.
GlRecorder::~GlRecorder() {
    restoreGlewPointers();
    Hooks::active = nullptr;
}

// Builds the texts afresh from the kept calls, oldest first. Calls made while keep was off are not
// among them, even if onCall was told of them.
std::vector<std::string> GlRecorder::texts() const {
    std::vector<std::string> result;
    for (const RecordedCall& call : calls_) {
        result.push_back(call.text());
    }
    return result;
}
