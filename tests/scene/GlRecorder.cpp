// GlRecorder.cpp
#include "GlRecorder.h"

#include <dlfcn.h>

#include <cassert>
#include <sstream>

namespace {

// The calls of the recorder that exists now, or null.
std::vector<RecordedCall>* recording = nullptr;

// GLEW's pointers to the driver, saved while a recorder has replaced them.
PFNGLUNIFORM4FVPROC driverUniform4fv = nullptr;
PFNGLUNIFORMMATRIX4FVPROC driverUniformMatrix4fv = nullptr;
PFNGLGENVERTEXARRAYSPROC driverGenVertexArrays = nullptr;
PFNGLBINDVERTEXARRAYPROC driverBindVertexArray = nullptr;

// The floats are copied out because value points to the caller's memory, which may change or
// vanish after the call. Each vec4 uniform takes 4 floats, so a count of 2 stores 8.
void GLAPIENTRY recordUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
    RecordedCall call(RecordedCall::Uniform4fv);
    call.location = location;
    call.count = count;
    call.values.assign(value, value + 4 * count);
    recording->push_back(call);
    driverUniform4fv(location, count, value);
}

// The 16 floats per matrix are stored in the order passed and are not transposed here. A reader
// has to look at transpose to know the layout: with GL_TRUE, values[4 * i + j] is row i, column j.
void GLAPIENTRY recordUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                       const GLfloat* value) {
    RecordedCall call(RecordedCall::UniformMatrix4fv);
    call.location = location;
    call.count = count;
    call.transpose = transpose;
    call.values.assign(value, value + 16 * count);
    recording->push_back(call);
    driverUniformMatrix4fv(location, count, transpose, value);
}

void GLAPIENTRY recordGenVertexArrays(GLsizei n, GLuint* arrays) {
    // The driver goes first here, unlike in the other record functions, because it writes the new
    // names into arrays; before the call there is nothing to record.
    driverGenVertexArrays(n, arrays);
    RecordedCall call(RecordedCall::GenVertexArrays);
    call.names.assign(arrays, arrays + n);
    recording->push_back(call);
}

void GLAPIENTRY recordBindVertexArray(GLuint array) {
    RecordedCall call(RecordedCall::BindVertexArray);
    // Unbinding is recorded like any other bind, as the single name 0. text() relies on there
    // being one name.
    call.names = {array};
    recording->push_back(call);
    driverBindVertexArray(array);
}

std::string floatsText(const std::vector<GLfloat>& values) {
    std::ostringstream out;
    // Trailing zeros are not printed, so 1.0f becomes "1", while 0.1f becomes "0.100000001".
    out.precision(9);
    out << "{";
    for (size_t i = 0; i < values.size(); ++i) {
        out << (i ? ", " : "") << values[i];
    }
    out << "}";
    return out.str();
}

std::string modeText(GLenum mode) {
    switch (mode) {
        case GL_TRIANGLES:
            return "GL_TRIANGLES";
        case GL_TRIANGLE_STRIP:
            return "GL_TRIANGLE_STRIP";
        case GL_TRIANGLE_FAN:
            return "GL_TRIANGLE_FAN";
        case GL_LINES:
            return "GL_LINES";
        default:
            // Any other mode is printed as its number, so an unexpected one still shows up in a
            // failed comparison.
            return std::to_string(mode);
    }
}

}  // namespace

// Replaces libGL's glDrawArrays for this whole program (see GlRecorder.h)
// and passes every call on to it.
extern "C" void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using DrawArraysFunction = void(GLAPIENTRY*)(GLenum, GLint, GLsizei);
    // RTLD_NEXT searches the libraries after this program and so finds libGL's function; an
    // ordinary lookup by name could find this one again and recurse without end. Being static, the
    // lookup is done once, at the first call.
    static const auto driverDrawArrays =
        reinterpret_cast<DrawArraysFunction>(dlsym(RTLD_NEXT, "glDrawArrays"));
    // This definition stays in place when no recorder exists, so it has to check for one; the
    // functions put into GLEW's pointers are reached through those only while a recorder lives.
    if (recording != nullptr) {
        RecordedCall call(RecordedCall::DrawArrays);
        call.mode = mode;
        call.first = first;
        call.count = count;
        recording->push_back(call);
    }
    driverDrawArrays(mode, first, count);
}

// Builds its string apart from text(), with the count fixed at 1, so a change to the format must
// be made in both places.
std::string uniform4fvText(GLint location, const vec4& value) {
    return "glUniform4fv(" + std::to_string(location) + ", 1, " +
           floatsText({value.x, value.y, value.z, value.w}) + ")";
}

std::string bindVertexArrayText(GLuint name) {
    return "glBindVertexArray(" + std::to_string(name) + ")";
}

std::string drawArraysText(GLenum mode, GLint first, GLsizei count) {
    return "glDrawArrays(" + modeText(mode) + ", " + std::to_string(first) + ", " +
           std::to_string(count) + ")";
}

std::string RecordedCall::text() const {
    switch (kind) {
        case Uniform4fv:
            return "glUniform4fv(" + std::to_string(location) + ", " + std::to_string(count) +
                   ", " + floatsText(values) + ")";
        case UniformMatrix4fv:
            return "glUniformMatrix4fv(" + std::to_string(location) + ", " + std::to_string(count) +
                   ", " + (transpose ? "GL_TRUE" : "GL_FALSE") + ", " + floatsText(values) + ")";
        case GenVertexArrays: {
            std::string list;
            for (GLuint name : names) {
                // The separator depends on list being empty, which holds only before the first
                // name: 3 and 4 give "3, 4".
                list += (list.empty() ? "" : ", ") + std::to_string(name);
            }
            return "glGenVertexArrays(" + std::to_string(names.size()) + ") -> {" + list + "}";
        }
        case BindVertexArray:
            return bindVertexArrayText(names.at(0));
        case DrawArrays:
            return drawArraysText(mode, first, count);
    }
    // Reached only if kind holds none of the enumerators. With no default in the switch, compilers
    // can warn when a new Kind is not handled.
    return "?";
}

GlRecorder::GlRecorder() {
    // A second recorder would save the first one's functions as the driver's, and each would then
    // call itself endlessly.
    assert(recording == nullptr && "one GlRecorder at a time");
    recording = &calls_;
    // Saving must come before replacing: whatever the pointers hold at this moment is what the
    // record functions call and what the destructor puts back.
    driverUniform4fv = __glewUniform4fv;
    driverUniformMatrix4fv = __glewUniformMatrix4fv;
    driverGenVertexArrays = __glewGenVertexArrays;
    driverBindVertexArray = __glewBindVertexArray;
    __glewUniform4fv = recordUniform4fv;
    __glewUniformMatrix4fv = recordUniformMatrix4fv;
    __glewGenVertexArrays = recordGenVertexArrays;
    __glewBindVertexArray = recordBindVertexArray;
}

GlRecorder::~GlRecorder() {
    __glewUniform4fv = driverUniform4fv;
    __glewUniformMatrix4fv = driverUniformMatrix4fv;
    __glewGenVertexArrays = driverGenVertexArrays;
    __glewBindVertexArray = driverBindVertexArray;
    // glDrawArrays still runs after this and tests the pointer; left set, it would append to a
    // destroyed vector.
    recording = nullptr;
}

std::vector<std::string> GlRecorder::texts() const {
    std::vector<std::string> result;
    for (const RecordedCall& call : calls_) {
        result.push_back(call.text());
    }
    return result;
}
