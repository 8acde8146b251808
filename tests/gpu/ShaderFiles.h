// ShaderFiles.h: scratch folders and shader files for the GPU tests.
//
// The build copies the application's shaders into the build folder
// (TARNIK_BUILD_DIR); the tests' own shaders, each made to fail or to lack
// something in one way, live in tests/gpu/shaders (TARNIK_GPU_TEST_SHADERS).
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#ifndef TARNIK_BUILD_DIR
#error "TARNIK_BUILD_DIR must name the build folder (the tarnik_testsupport target sets it)"
#endif
#ifndef TARNIK_GPU_TEST_SHADERS
#error "TARNIK_GPU_TEST_SHADERS must name tests/gpu/shaders"
#endif

inline std::string buildFile(const std::string& name) {
    return std::string(TARNIK_BUILD_DIR) + "/" + name;
}

inline std::string testShader(const std::string& name) {
    return std::string(TARNIK_GPU_TEST_SHADERS) + "/" + name;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Makes path a file of `size` bytes that starts with `head`; the rest is a
// hole, which reads as zeros and takes no space on disk, so a file of any
// size the file system allows is made at once. Returns 0, or the errno of
// the failed truncate() (EFBIG where the file system stops below `size`).
inline int writeSparse(const std::string& path, const std::string& head, off_t size) {
    writeBytes(path, head);
    return truncate(path.c_str(), size) == 0 ? 0 : errno;
}

// Every line end "\n" becomes "\r\n".
inline std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

// A valid shader followed by about 32 MB of block comment and blank space.
inline std::string paddedTo32MB(const std::string& shader) {
    const std::string commentLine =
        " * padding padding padding padding padding padding padding padding padding\n";
    const std::string blankLine = std::string(75, ' ') + "\n";
    std::string out = shader + "\n/*\n";
    out.reserve(shader.size() + 33'000'000);
    for (int i = 0; i < 200'000; ++i) {
        out += commentLine;
    }
    out += " */\n";
    for (int i = 0; i < 200'000; ++i) {
        out += blankLine;
    }
    return out;
}

// Seeded bytes that are no GLSL: every value from 1 to 255, never a 0, so
// that the compiler sees all of them.
inline std::string binaryGarbage(size_t size) {
    std::mt19937 engine(20240601);
    std::string out(size, '\0');
    for (char& c : out) {
        c = char(1 + engine() % 255);
    }
    return out;
}

// A fresh, empty folder, removed with everything in it at the end. It is
// made in `parent`, by default in $TMPDIR or /tmp.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& parent = "") {
        const char* tmp = std::getenv("TMPDIR");
        const std::string in = !parent.empty() ? parent : tmp && *tmp ? tmp : "/tmp";
        std::string pattern = in + "/tarnik-gpu-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) {
            throw std::runtime_error("cannot create a folder like " + pattern);
        }
        path_ = name.data();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
