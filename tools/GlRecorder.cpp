// GlRecorder.cpp: the recording functions (see GlRecorder.h for what is caught and how),
// made from the list of calls in GlRecorderCalls.def.
#include "GlRecorder.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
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

    static void record(RecordedCall call) {
        if (active->onCall) {
            active->reporting_ = true;
            active->onCall(call);
            active->reporting_ = false;
        }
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
// The values of a call, by form: what the list's value macros (NUMBER(x), ...) make.
// ---------------------------------------------------------------------------

RecordedValue makeValue(RecordedValue::Form form, const char* parameter, GLint64 number = 0,
                        std::string text = "") {
    return RecordedValue{form, parameter, number, {}, {}, std::move(text)};
}

RecordedValue floatsValue(RecordedValue::Form form, const char* parameter, const GLfloat* floats,
                          GLsizei count) {
    RecordedValue made = makeValue(form, parameter);
    made.floats.assign(floats, floats + count);
    return made;
}

// A buffer's data as floats; none for null.
RecordedValue dataValue(const char* parameter, const void* data, GLsizeiptr size) {
    const GLsizei count = data ? GLsizei(size / GLsizeiptr(sizeof(GLfloat))) : 0;
    return floatsValue(RecordedValue::Data, parameter, static_cast<const GLfloat*>(data), count);
}

// glShaderSource's strings, each of its length or up to its end.
RecordedValue sourcesValue(const char* parameter, GLsizei count, const GLchar* const* string,
                           const GLint* length) {
    RecordedValue made = makeValue(RecordedValue::Sources, parameter, count);
    for (GLsizei i = 0; i < count; ++i) {
        if (length != nullptr && length[i] >= 0) {
            made.text.append(string[i], size_t(length[i]));
        } else {
            made.text += string[i];
        }
    }
    return made;
}

RecordedValue givenNamesValue(const char* parameter, const GLuint* names, GLsizei n,
                              const char* variable) {
    RecordedValue made = makeValue(RecordedValue::GivenNames, parameter, 0, variable);
    made.names.assign(names, names + n);
    return made;
}

#define NUMBER(p) makeValue(RecordedValue::Number, #p, GLint64(p))
#define ENUM(p) makeValue(RecordedValue::Enum, #p, GLint64(p))
#define CLEAR_MASK(p) makeValue(RecordedValue::ClearMask, #p, GLint64(p))
#define BOOLEAN(p) makeValue(RecordedValue::Boolean, #p, GLint64(p))
#define FLOAT(p) floatsValue(RecordedValue::Float, #p, &p, 1)
#define NAME(p) makeValue(RecordedValue::Name, #p, GLint64(p))
#define LOCATION(p) makeValue(RecordedValue::Location, #p, GLint64(p))
#define FLOATS(p, count) floatsValue(RecordedValue::Floats, #p, p, count)
#define DATA(p, size) dataValue(#p, p, size)
#define OFFSET(p) \
    makeValue(RecordedValue::Offset, #p, GLint64(GLintptr(reinterpret_cast<std::uintptr_t>(p))))
#define STRING(p) makeValue(RecordedValue::String, #p, 0, p)
#define SOURCES(count, string, length) sourcesValue(#string, count, string, length)
#define GIVEN_NAMES(p, n, variable) givenNamesValue(#p, p, n, variable)
#define GIVEN_NAME(p, variable) makeValue(RecordedValue::GivenName, #p, GLint64(p), variable)
#define GIVEN_LOCATION(p, name) makeValue(RecordedValue::GivenLocation, #p, GLint64(p), name)
#define GIVEN_VALUE(p) makeValue(RecordedValue::GivenValue, #p, GLint64(*p))

// A row's values, (A, B, ...), as the list A, B, ...
#define VALUES(...) __VA_ARGS__

// What a recorder that passes nothing on gives back (the list's answers): numbers from
// one counter, so that each stands for one name or location.
GLuint answer() { return Hooks::answer(); }
void answerNames(GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) {
        names[i] = Hooks::answer();
    }
}

// The calls that give nothing back, recorded from their arguments. The recording
// functions build their records with these, and the texts for tests below too.
#define GL_CALL(link, Kind, function, parameters, arguments, values) \
    RecordedCall described##Kind parameters {                        \
        return RecordedCall(RecordedCall::Kind, {VALUES values});    \
    }
#include "GlRecorderCalls.def"

// GLEW's pointers as the recorder found them (the driver's, or null before glewInit), one
// for each LOADED row.
#define IF_LINKED(...)
#define IF_LOADED(...) __VA_ARGS__
struct GlewPointers {
#define GL_EACH_CALL(link, Kind, function) IF_##link(decltype(__glew##Kind) Kind;)
#include "GlRecorderCalls.def"
};
GlewPointers driver;

}  // namespace

// The libraries' own functions of the LINKED rows, as the linker names them.
#define REAL_LINKED(Type, function, parameters) Type __real_##function parameters;
#define REAL_LOADED(Type, function, parameters)
#define GL_CALL(link, Kind, function, parameters, ...) REAL_##link(void, function, parameters)
#define GL_CALL_GIVING(link, Kind, function, Type, parameters, ...) \
    REAL_##link(Type, function, parameters)
#define GL_CALL_FILLING(link, Kind, function, parameters, ...) \
    REAL_##link(void, function, parameters)
#define GL_CALL_BY_HAND(link, Kind, function, Type, parameters) \
    REAL_##link(Type, function, parameters)
extern "C" {
#include "GlRecorderCalls.def"
}

// ---------------------------------------------------------------------------
// The recording functions, one for each row but those written by hand. A LINKED row's is
// __wrap_function, which the linker's --wrap (see GlRecorder.h) sends the program's calls
// to, and passes each on to the library's own, __real_function; a LOADED row's is
// recordKind (static: for this file only), put into GLEW's pointer, and passes each on to
// the pointer GLEW had.
// ---------------------------------------------------------------------------
#define LINKAGE_LINKED
#define LINKAGE_LOADED static
#define RECORDING_LINKED(Kind, function) __wrap_##function
#define RECORDING_LOADED(Kind, function) record##Kind
#define PASSED_ON_LINKED(Kind, function) __real_##function
#define PASSED_ON_LOADED(Kind, function) driver.Kind

#define GL_CALL(link, Kind, function, parameters, arguments, values)             \
    LINKAGE_##link void GLAPIENTRY RECORDING_##link(Kind, function) parameters { \
        if (Hooks::watching()) {                                                 \
            Hooks::record(described##Kind arguments);                            \
        }                                                                        \
        if (Hooks::passingOn()) {                                                \
            PASSED_ON_##link(Kind, function) arguments;                          \
        }                                                                        \
    }
#define GL_CALL_GIVING(link, Kind, function, Type, parameters, arguments, answer, values)   \
    LINKAGE_##link Type GLAPIENTRY RECORDING_##link(Kind, function) parameters {            \
        const Type result =                                                                 \
            Hooks::passingOn() ? PASSED_ON_##link(Kind, function) arguments : Type(answer); \
        if (Hooks::watching()) {                                                            \
            Hooks::record(RecordedCall(RecordedCall::Kind, {VALUES values}));               \
        }                                                                                   \
        return result;                                                                      \
    }
#define GL_CALL_FILLING(link, Kind, function, parameters, arguments, answer, values) \
    LINKAGE_##link void GLAPIENTRY RECORDING_##link(Kind, function) parameters {     \
        if (Hooks::passingOn()) {                                                    \
            PASSED_ON_##link(Kind, function) arguments;                              \
        } else {                                                                     \
            answer;                                                                  \
        }                                                                            \
        if (Hooks::watching()) {                                                     \
            Hooks::record(RecordedCall(RecordedCall::Kind, {VALUES values}));        \
        }                                                                            \
    }
extern "C" {
#include "GlRecorderCalls.def"
}

namespace {

// Saves GLEW's pointer in `saved` and puts the recorder's function in its place.
template <typename Function>
void replace(Function& glewPointer, Function& saved, Function recording) {
    // Saving must come before overwriting, or the driver's address would be lost. All three
    // parameters share one template type, so a recording function whose signature differs from
    // GLEW's does not compile.
    saved = glewPointer;
    glewPointer = recording;
}

void installRecordingFunctions() {
#define GL_EACH_CALL(link, Kind, function) \
    IF_##link(replace(__glew##Kind, driver.Kind, record##Kind);)
#include "GlRecorderCalls.def"
}

void restoreGlewPointers() {
#define GL_EACH_CALL(link, Kind, function) IF_##link(__glew##Kind = driver.Kind;)
#include "GlRecorderCalls.def"
}

}  // namespace

// glewInit fills GLEW's pointers with the driver's: a recorder alive puts its own back.
extern "C" GLenum __wrap_glewInit() {
    GLenum result = GLEW_OK;
    if (Hooks::passingOn()) {
        result = __real_glewInit();
        if (Hooks::active != nullptr) {
            installRecordingFunctions();
        }
    }
    if (Hooks::watching()) {
        Hooks::record(RecordedCall(RecordedCall::GlewInit, {}));
    }
    return result;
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

std::string uniform4fvText(GLint location, const GLfloat* value) {
    return describedUniform4fv(location, 1, value).text();
}

std::string bindVertexArrayText(GLuint name) { return describedBindVertexArray(name).text(); }

std::string drawArraysText(GLenum mode, GLint first, GLsizei count) {
    return describedDrawArrays(mode, first, count).text();
}

std::string RecordedValue::written() const {
    switch (form) {
        case Number:
        case Name:
        case Location:
        case Offset:
        case GivenName:
        case GivenLocation:
        case GivenValue:
            return std::to_string(number);
        case Enum:
            return glEnumText(GLenum(number));
        case ClearMask:
            return glClearMaskText(GLbitfield(number));
        case Boolean:
            return number ? "GL_TRUE" : "GL_FALSE";
        case Float:
            return floatText(floats.at(0));
        case Floats:
            return floatsText(floats);
        case Data:
            return floats.empty() ? "NULL" : floatsText(floats);
        case String:
            return "\"" + text + "\"";
        case Sources:
            return std::to_string(number) + ", \"" + text + "\"";
        case GivenNames:
            return namesText(names);
    }
    return "?";
}

const char* RecordedCall::function() const {
    static const char* const functions[] = {
#define GL_EACH_CALL(link, Kind, function) function,
#include "GlRecorderCalls.def"
    };
    return functions[kind];
}

const RecordedValue& RecordedCall::argument(const std::string& parameter) const {
    for (const RecordedValue& value : arguments) {
        if (value.parameter == parameter) {
            return value;
        }
    }
    throw std::out_of_range(std::string(function()) + " has no parameter " + parameter);
}

std::vector<GLuint> RecordedCall::names() const {
    std::vector<GLuint> names;
    for (const RecordedValue& value : arguments) {
        if (value.form == RecordedValue::Name || value.form == RecordedValue::GivenName) {
            names.push_back(GLuint(value.number));
        } else if (value.form == RecordedValue::GivenNames) {
            names.insert(names.end(), value.names.begin(), value.names.end());
        }
    }
    return names;
}

// The values but the one given back, then that one after an arrow.
std::string RecordedCall::text() const {
    std::string passed, given;
    for (const RecordedValue& value : arguments) {
        if (value.given()) {
            given = " -> " + value.written();
        } else {
            passed += (passed.empty() ? "" : ", ") + value.written();
        }
    }
    return function() + ("(" + passed + ")") + given;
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
