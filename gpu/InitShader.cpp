// InitShader.cpp: read, compile and link the shader program.
#include "InitShader.h"

#include "RegularFile.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

namespace Kovra {

namespace {

// No real shader comes near this size. A larger file is refused before any
// buffer is allocated for it, so that a huge (or sparse) file costs neither
// memory nor time; the limit also keeps size + 1 far from overflowing.
const long MaxShaderFileSize = 64L * 1024 * 1024;

// Returns the whole file as a new null-terminated array (the caller frees it
// with delete[]), or null when the file cannot be opened or read. The bytes
// are copied unchanged: no line-end translation.
//
// Only regular files are read (openRegularFile): a directory or a FIFO counts
// as unreadable, and asking never hangs. A file larger than
// MaxShaderFileSize, or one whose buffer cannot be allocated, counts as
// unreadable too.
char* readShaderSource(const char* shaderFile) {
    FILE* fp = openRegularFile(shaderFile);
    if (fp == nullptr) {
        return nullptr;
    }

    long size = -1;
    if (fseek(fp, 0L, SEEK_END) == 0) {
        size = ftell(fp);
    }
    if (size < 0 || size > MaxShaderFileSize || fseek(fp, 0L, SEEK_SET) != 0) {
        fclose(fp);
        return nullptr;
    }

    const size_t length = size_t(size);  // at most MaxShaderFileSize: length + 1 fits
    char* buf = new (std::nothrow) char[length + 1];
    if (buf == nullptr) {
        fclose(fp);
        return nullptr;
    }
    size_t got = fread(buf, 1, length, fp);
    fclose(fp);
    // A file that shrank while we read it would leave the tail uninitialised.
    if (got != length) {
        delete[] buf;
        return nullptr;
    }
    buf[length] = '\0';
    return buf;
}

// Fetches an info log into a new string. A driver that reports a length of
// 0 gives an empty string rather than an unterminated buffer.
template <typename GetIv, typename GetLog>
void printInfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint logSize = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &logSize);
    if (logSize < 1) {
        logSize = 1;
    }
    char* logMsg = new char[logSize];
    logMsg[0] = '\0';
    getLog(object, logSize, nullptr, logMsg);
    std::cerr << logMsg << std::endl;
    delete[] logMsg;
}

}  // namespace

GLuint InitShader(const char* vShaderFile, const char* fShaderFile) {
    struct Shader {
        const char* filename;
        GLenum type;
        GLchar* source;
    } shaders[2] = {
        {vShaderFile, GL_VERTEX_SHADER, nullptr},
        {fShaderFile, GL_FRAGMENT_SHADER, nullptr},
    };

    GLuint program = glCreateProgram();

    for (Shader& s : shaders) {
        s.source = readShaderSource(s.filename);
        if (s.source == nullptr) {
            std::cerr << "Failed to read " << s.filename << std::endl;
            exit(EXIT_FAILURE);
        }

        GLuint shader = glCreateShader(s.type);
        glShaderSource(shader, 1, const_cast<const GLchar**>(&s.source), nullptr);
        glCompileShader(shader);

        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            std::cerr << s.filename << " failed to compile:" << std::endl;
            printInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
            delete[] s.source;
            exit(EXIT_FAILURE);
        }

        delete[] s.source;  // the compiled shader no longer needs the text
        s.source = nullptr;
        glAttachShader(program, shader);
    }

    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        std::cerr << "Shader program failed to link" << std::endl;
        printInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        exit(EXIT_FAILURE);
    }

    glUseProgram(program);
    return program;
}

}  // namespace Kovra
