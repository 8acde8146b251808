// GlTrace: the OpenGL calls of a program, read from an apitrace trace file.
//
// Record a trace by starting the program under "apitrace trace --output FILE" (TarnikApp
// does that with its `wrapper` option), then load it here. GlTrace runs
// "apitrace dump --color=never --multiline=false FILE", where every call is one line:
//
//     3271 glUniformMatrix4fv(location = 1, count = 1, transpose = GL_TRUE, value = {1, 0, ...})
//     3275 glDrawArrays(mode = GL_TRIANGLES, first = 0, count = 3)
//     8 glViewport(x = 0, y = 0, width = 512, height = 512) // fake
//
// and splits the calls into frames, each ending with its glXSwapBuffers. Frame 0 also
// holds everything done before the first swap (context creation, shaders, uploads).
// apitrace records calls made through GLEW's function pointers too: GLEW gets them from
// glXGetProcAddress, which apitrace answers with its own tracing functions.
//
// Two things to know when comparing:
//   - apitrace prints floats with 7 significant digits, so a value read back differs from
//     the float the program passed by up to 5e-7 relative; compare with a tolerance.
//   - calls marked "// fake" were not made by the program: apitrace adds them to record
//     state it found (the viewport and scissor when a context is made current). find()
//     and count() skip them.
//
//     GlTrace trace(path);
//     const GlFrame& f = trace.frames().at(1);
//     std::vector<double> m = f.find("glUniformMatrix4fv").at(0)->numbers("value");
#pragma once

#include <string>
#include <utility>
#include <vector>

struct GlCall {
    unsigned long callNumber = 0;                           // apitrace's call number
    std::string name;                                       // e.g. "glDrawArrays"
    std::vector<std::pair<std::string, std::string>> args;  // (name, raw value text)
    std::string result;  // raw text after " = ", empty for void calls
    bool fake = false;   // added by apitrace, not called by the program
    std::string line;    // the line as apitrace printed it, for messages

    bool has(const std::string& arg) const;
    // Raw text of an argument, e.g. "GL_TRIANGLES", "{1, 0, 0, 1}", "\"vPosition\"".
    // Throws std::out_of_range when the call has no such argument.
    const std::string& text(const std::string& arg) const;
    // The argument as one number ("location = 2", "params = &228"); throws if not numeric.
    double number(const std::string& arg) const;
    // The numbers of an array argument, "value = {1, 0, 0, 1}"; throws if one is not numeric.
    std::vector<double> numbers(const std::string& arg) const;
};

struct GlFrame {
    std::vector<GlCall> calls;  // in call order, the glXSwapBuffers last

    std::vector<const GlCall*> find(const std::string& name) const;  // without fake calls
    int count(const std::string& name) const;
};

class GlTrace {
public:
    // Dumps and parses the trace file; throws std::runtime_error if apitrace fails.
    explicit GlTrace(const std::string& tracePath);
    // Parses text in the format of "apitrace dump --color=never --multiline=false".
    static GlTrace fromDump(const std::string& dumpText);

    // Every complete frame, in order.
    const std::vector<GlFrame>& frames() const { return frames_; }
    // Everything, including the calls after the last swap (such as those made at exit).
    const std::vector<GlCall>& calls() const { return calls_; }
    std::vector<const GlCall*> find(const std::string& name) const;  // without fake calls
    // The location the program was given for a uniform by glGetUniformLocation (the last
    // look-up of that name), or -1 when it never looked the name up.
    long uniformLocation(const std::string& uniformName) const;

    // Parses one dump line into a call; false for lines that hold no call (comments).
    static bool parseLine(const std::string& line, GlCall& call);

private:
    GlTrace() = default;
    std::vector<GlCall> calls_;
    std::vector<GlFrame> frames_;
};
