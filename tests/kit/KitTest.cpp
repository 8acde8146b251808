// Tests of the exercise kit: scripts/handout, which writes the student hand-out, and
// scripts/check-exercise, which tells a student which camera functions work.
//
// They run the real scripts. Two of them make a hand-out in a fresh temporary folder and
// build it there with all cores (slow: about a minute each); the check itself starts its
// own virtual X server. Only the full tree has these tests; the hand-out has no KitTest.cpp.
#include "Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef TARNIK_SOURCE_DIR
#error "TARNIK_SOURCE_DIR must name the source tree (tests/kit/CMakeLists.txt sets it)"
#endif

namespace fs = std::filesystem;

namespace {

const std::string SourceDir = TARNIK_SOURCE_DIR;
const std::string BuildDir = TARNIK_BUILD_DIR;
const double BuildAndCheckSeconds = 900;  // a hand-out build and a full check, generously

const char* const Functions[] = {"calcUVN", "keySpecial", "tumble", "motion", "display"};

struct Result {
    int status = -1;
    std::string out;  // standard output, then standard error
};

Result run(const std::vector<std::string>& argv, const std::string& workingDir = "",
           double timeoutSeconds = 60)
{
    Process p(argv, workingDir);
    Result r;
    r.status = p.wait(timeoutSeconds);
    r.out = p.stdoutText() + p.stderrText();
    return r;
}

// A temporary folder that is removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnik-kit-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempDir() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Writes a hand-out into dir/handout and returns that path.
std::string makeHandout(const TempDir& dir)
{
    const std::string handout = dir.path() + "/handout";
    const Result r = run({SourceDir + "/scripts/handout", handout});
    if (r.status != 0)
        throw std::runtime_error("scripts/handout failed:\n" + r.out);
    return handout;
}

// app/main.cpp in one of its two forms, resolved by unifdef as the compiler would.
std::string mainForm(bool starter)
{
    const Result r = run({"unifdef", starter ? "-DTARNIK_STARTER" : "-UTARNIK_STARTER",
                          SourceDir + "/app/main.cpp"});
    if (r.status != 1)  // 1: the output differs from the input, as it must
        throw std::runtime_error("unifdef failed:\n" + r.out);
    return r.out;
}

// A line with its spaces and tabs collapsed and trimmed; code=true also drops a // comment.
std::string normalized(const std::string& line, bool code)
{
    std::string in = code ? line.substr(0, line.find("//")) : line, out;
    for (char c : in) {
        const bool space = c == ' ' || c == '\t' || c == '\r';
        if (space && (out.empty() || out.back() == ' '))
            continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::set<std::string> codeLines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!normalized(line, true).empty())
            lines.insert(normalized(line, true));
    return lines;
}

// The text of a function definition, from its first line to the "}" that closes it at
// the start of a line (the style of app/main.cpp).
std::string definition(const std::string& source, const std::string& head)
{
    const size_t start = source.find("\n" + head);
    if (start == std::string::npos)
        throw std::runtime_error("no definition beginning \"" + head + "\"");
    const size_t end = source.find("\n}\n", start + 1);
    if (end == std::string::npos)
        throw std::runtime_error("the definition of \"" + head + "\" does not end");
    return source.substr(start + 1, end + 2 - (start + 1));
}

// The function statuses in the check's table, from the rows that begin with a function's
// name, its status ("done", "missing" or "not done") and the first case's result:
//     keySpecial  done      pass   Up arrow
std::map<std::string, std::string> statuses(const std::string& table)
{
    std::map<std::string, std::string> found;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);)
        for (const char* function : Functions) {
            std::istringstream words(line);
            std::string first, status, next;
            words >> first >> status >> next;
            if (first != function)
                continue;
            if (status == "not" && next == "done")
                status = "not done";
            found[function] = status;
        }
    return found;
}

// Builds the hand-out in its own build-check folder and checks it, as a student would.
Result checkHandout(const std::string& handout)
{
    const Result r = run({handout + "/scripts/check-exercise"}, handout, BuildAndCheckSeconds);
    std::cout << r.out;  // the table, for the test log
    return r;
}

// Nothing the hand-out's build generated may point back into this source tree.
void expectBuiltOnItsOwn(const std::string& handout)
{
    int looked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(handout + "/build-check")) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() ||
            !(name == "CMakeCache.txt" || entry.path().extension() == ".make" || entry.path().extension() == ".cmake"))
            continue;
        ++looked;
        EXPECT_EQ(readFile(entry.path()).find(SourceDir + "/"), std::string::npos)
            << entry.path() << " refers to the source tree " << SourceDir;
    }
    EXPECT_GT(looked, 0) << "no build files in " << handout << "/build-check";
}

}  // namespace

// The lines that exist only in the full form of the five functions (code, compared with
// comments dropped and spaces collapsed) appear in no file of the hand-out, not even in a
// comment; and its app/main.cpp is exactly the starter form, with no switch left.
TEST(HandoutKit, HandoutHoldsNoLineOfTheFiveFunctionsFullForm)
{
    TempDir dir;
    const std::string handout = makeHandout(dir);

    const std::string starter = mainForm(true);
    const std::set<std::string> starterLines = codeLines(starter);
    std::vector<std::string> fullOnly;
    for (const std::string& line : codeLines(mainForm(false)))
        if (!starterLines.count(line))
            fullOnly.push_back(line);
    ASSERT_FALSE(fullOnly.empty()) << "app/main.cpp has no full form to keep out";

    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(handout)) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::istringstream in(readFile(entry.path()));
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string text = normalized(line, false);
            for (const std::string& solution : fullOnly)
                EXPECT_EQ(text.find(solution), std::string::npos)
                    << entry.path().string() << ":" << number << " holds \"" << solution << "\"";
        }
    }
    EXPECT_GT(files, 40);  // every module, the shaders, the project, the check

    EXPECT_EQ(readFile(handout + "/app/main.cpp"), starter);
    EXPECT_EQ(readFile(handout + "/app/main.cpp").find("#ifdef TARNIK_STARTER"), std::string::npos);
    EXPECT_FALSE(fs::exists(handout + "/scripts/handout"));
    EXPECT_FALSE(fs::exists(handout + "/tests/kit/KitTest.cpp"));
}

// The untouched hand-out builds in a fresh folder from its own files only, and the check
// finds every function missing.
TEST(HandoutKit, UntouchedHandoutBuildsOnItsOwnAndReportsEveryFunctionMissing)
{
    TempDir dir;
    const std::string handout = makeHandout(dir);

    const Result r = checkHandout(handout);
    EXPECT_EQ(r.status, 1) << r.out;
    const auto found = statuses(r.out);
    for (const char* function : Functions) {
        ASSERT_TRUE(found.count(function)) << "no row for " << function << " in:\n" << r.out;
        EXPECT_EQ(found.at(function), "missing") << function;
    }
    EXPECT_TRUE(fs::exists(handout + "/build-check/tarnik_start"));
    EXPECT_FALSE(fs::exists(handout + "/build-check/tarnik"));
    expectBuiltOnItsOwn(handout);
}

// With the full form of keySpecial put into the hand-out, exactly keySpecial is done; the
// others, which still do nothing, stay missing although keySpecial now moves the camera.
TEST(HandoutKit, HandoutWithKeySpecialCompletedReportsExactlyThatFunctionDone)
{
    TempDir dir;
    const std::string handout = makeHandout(dir);
    const std::string head = "void keySpecial(";
    std::string source = readFile(handout + "/app/main.cpp");
    const std::string empty = definition(source, head);
    source.replace(source.find(empty), empty.size(), definition(mainForm(false), head));
    writeFile(handout + "/app/main.cpp", source);

    const Result r = checkHandout(handout);
    EXPECT_EQ(r.status, 1) << r.out;
    const auto found = statuses(r.out);
    for (const char* function : Functions) {
        ASSERT_TRUE(found.count(function)) << "no row for " << function << " in:\n" << r.out;
        EXPECT_EQ(found.at(function), std::string(function) == "keySpecial" ? "done" : "missing") << function;
    }
}

// Against the full program every case passes, and the check says so with status 0.
TEST(HandoutKit, FullProgramPassesEveryCase)
{
    const Result r = run({SourceDir + "/scripts/check-exercise", "--build-dir", BuildDir, "--program", "tarnik"},
                         "", BuildAndCheckSeconds);
    std::cout << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
    const auto found = statuses(r.out);
    for (const char* function : Functions) {
        ASSERT_TRUE(found.count(function)) << "no row for " << function << " in:\n" << r.out;
        EXPECT_EQ(found.at(function), "done") << function;
    }
    EXPECT_EQ(r.out.find("FAIL"), std::string::npos) << r.out;
}
