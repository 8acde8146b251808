// TempFolder: a fresh folder in TMPDIR (or /tmp), only this process's user's (mode 700),
// removed with everything in it when it goes: a test's files, a run's report.
//
//     TempFolder dir;
//     writeFile(dir / "notes.txt", "...");   // dir.path() + "/notes.txt"
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

class TempFolder {
public:
    // Named "NAME-" and six characters.
    explicit TempFolder(const std::string& name = "tarnik-test") {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
