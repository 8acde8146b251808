// Tests of the exercise kit: check_exercise judges each camera function on its own, on the
// full program and on deliberately faulty solutions; scripts/handout writes a hand-out that
// holds no solution; scripts/check-exercise builds and checks hand-outs and submissions as
// students and teachers use it.
//
// They run the real programs and scripts. The faulty solutions are probe builds of this
// build folder (tests/kit/CMakeLists.txt), built once; the hand-out and submission tests
// build fresh folders of their own (about a minute each).
#include "Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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
const std::string Submissions = TARNIK_KIT_SUBMISSIONS;
const double CheckSeconds = 300;  // one check, generously
const double BuildSeconds = 900;  // a fresh build and checks

const char* const Functions[] = {"calcUVN", "keySpecial", "tumble", "motion", "display"};

struct Result {
    int status = -1;
    std::string out;  // standard output, then standard error
};

Result run(const std::vector<std::string>& argv, const std::string& workingDir,
           double timeoutSeconds) {
    Process p(argv, workingDir);
    Result r;
    r.status = p.wait(timeoutSeconds);
    r.out = p.stdoutText() + p.stderrText();
    return r;
}

// A temporary folder that is removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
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

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The function statuses of a JSON result: {"name": "calcUVN", "status": "done", ...}.
std::map<std::string, std::string> statuses(const std::string& json) {
    std::map<std::string, std::string> found;
    static const std::regex entry(R"re(\{"name": "(\w+)", "status": "([a-z ]+)")re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = (*it)[2];
    return found;
}

// The "seen" words of the failing cases of one function in a JSON result.
std::string seenOf(const std::string& json, const std::string& function) {
    std::string words;
    static const std::regex entry(
        R"re(\{"function": "(\w+)", "id": "[^"]*", "name": "[^"]*", "result": "fail",\s*"expected": "[^"]*",\s*"seen": "([^"]*)")re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it)
        if ((*it)[1] == function)
            words += std::string((*it)[2]) + "\n";
    return words;
}

void expectStatuses(const std::string& json, const std::map<std::string, std::string>& expected,
                    const std::string& others) {
    const auto found = statuses(json);
    for (const char* function : Functions) {
        ASSERT_TRUE(found.count(function)) << "no status for " << function << " in:\n" << json;
        const auto it = expected.find(function);
        EXPECT_EQ(found.at(function), it == expected.end() ? others : it->second)
            << function << " in:\n"
            << json;
    }
}

// Runs check_exercise on a probe build of this build folder; returns its JSON result.
std::string checkProbe(const std::string& probe, int expectedStatus) {
    TempDir dir;
    const std::string json = dir.path() + "/result.json";
    const Result r = run({BuildDir + "/check_exercise", "--probe", probe, "--quiet", "--json", json,
                          "--junit", dir.path() + "/result.xml"},
                         BuildDir, CheckSeconds);
    std::cout << r.out;
    EXPECT_EQ(r.status, expectedStatus) << r.out;
    const std::string junit = readFile(dir.path() + "/result.xml");
    EXPECT_NE(junit.find("<testsuites"), std::string::npos) << junit;
    EXPECT_EQ(r.out.find("tarnik-probe"), std::string::npos) << "probe output in the messages:\n"
                                                             << r.out;
    return readFile(json);
}

std::string mainForm(bool starter) {
    const Result r = run(
        {"unifdef", starter ? "-DTARNIK_STARTER" : "-UTARNIK_STARTER", SourceDir + "/app/main.cpp"},
        "", 60);
    if (r.status != 1)  // 1: the output differs from the input, as it must
        throw std::runtime_error("unifdef failed:\n" + r.out);
    return r.out;
}

// The text of a function definition, from its first line to the "}" that closes it at
// the start of a line (the style of app/main.cpp).
std::string definition(const std::string& source, const std::string& head) {
    const size_t start = source.find("\n" + head);
    if (start == std::string::npos)
        throw std::runtime_error("no definition beginning \"" + head + "\"");
    const size_t end = source.find("\n}\n", start + 1);
    return source.substr(start + 1, end + 2 - (start + 1));
}

std::string normalized(const std::string& line, bool code) {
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

std::string makeHandout(const TempDir& dir) {
    const std::string handout = dir.path() + "/handout";
    const Result r =
        run({SourceDir + "/scripts/handout", "--build-dir", BuildDir, handout}, "", BuildSeconds);
    if (r.status != 0)
        throw std::runtime_error("scripts/handout failed:\n" + r.out);
    return handout;
}

// Runs a hand-out's own check as a student would; returns the exit status and the JSON.
Result checkHandout(const std::string& handout, const std::string& json) {
    const Result r =
        run({handout + "/scripts/check-exercise", "--json", json}, handout, BuildSeconds);
    std::cout << r.out;
    return r;
}

struct Fault {
    const char* name;
    const char* function;          // the one function to blame, or "" for a correct solution
    const char* seen;              // words its failing cases say
    const char* status = "wrong";  // the blamed function's status
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class FaultySolution : public testing::TestWithParam<Fault> {};

}  // namespace

// Every case passes on the full program, and the check says so with status 0.
TEST(Kit, FullProgramPassesEveryCase) {
    const std::string json = checkProbe("tarnik_probe", 0);
    expectStatuses(json, {}, "done");
    EXPECT_NE(json.find(R"("totals": {"points": 32, "max_points": 32)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("kit_version": ")" TARNIK_VERSION "\""), std::string::npos) << json;
}

// The checker tells its version; the script prints its whole usage for --help and refuses
// an option it does not know, without building anything.
TEST(Kit, CheckerTellsItsVersionAndTheScriptItsUsage) {
    const Result version = run({BuildDir + "/check_exercise", "--version"}, "", 30);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "check_exercise (Tarnik) " TARNIK_VERSION "\n");

    const Result help = run({SourceDir + "/scripts/check-exercise", "--help"}, "", 30);
    EXPECT_EQ(help.status, 0) << help.out;
    EXPECT_EQ(help.out.rfind("Checks the camera exercise:", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("2 a usage error (or a check that could not run).\n"),
              std::string::npos)
        << help.out;

    const Result unknown = run({SourceDir + "/scripts/check-exercise", "--no-such-option"}, "", 30);
    EXPECT_EQ(unknown.status, 2) << unknown.out;
    EXPECT_NE(unknown.out.find("unknown argument --no-such-option"), std::string::npos)
        << unknown.out;
}

// A faulty solution is blamed on its own function only, with words that say what it does;
// a correct one written or drawing in a way of its own (a noisy standard error, two swaps
// per frame, a redraw that never stops) is done. What a program prints never counts, and
// a program that stops in init at start-up is told as such, in a few seconds.
TEST_P(FaultySolution, IsBlamedOnItsOwnFunctionOnly) {
    const Fault f = GetParam();
    const bool correct = *f.function == '\0';
    const std::string json =
        checkProbe(std::string("kit_fault_") + f.name + "_probe", correct ? 0 : 1);
    if (correct) {
        expectStatuses(json, {}, "done");
        return;
    }
    // When calcUVN stops start-up, nothing of the others can run.
    const bool stopsStartUp = std::string(f.seen).find("at start-up") != std::string::npos;
    expectStatuses(json, {{f.function, f.status}}, stopsStartUp ? "not checked" : "done");
    if (std::string(f.status) == "wrong") {
        EXPECT_NE(seenOf(json, f.function).find(f.seen), std::string::npos) << json;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kit, FaultySolution,
    testing::Values(
        Fault{"calcUVN-w-one", "calcUVN", "column 3 of viewRotation"},
        Fault{"calcUVN-hard-coded", "calcUVN", "rows u = (1, 0, 0, 0), v = (0, 0.894"},
        Fault{"calcUVN-mirrored", "calcUVN", "u, v and n make a mirrored (left-handed) frame"},
        Fault{"calcUVN-hangs", "calcUVN", "calcUVN, called by init at start-up, never returned"},
        Fault{"calcUVN-exits", "calcUVN",
              "calcUVN, called by init at start-up, ended the program (exit status 1)"},
        Fault{"keySpecial-world-axes", "keySpecial", "about the world's x axis"},
        Fault{"keySpecial-no-redisplay", "keySpecial",
              "does not request a redisplay: no frame was drawn after it; the camera "
              "itself changed as expected"},
        Fault{"keySpecial-forges-probe", "keySpecial", "", "not started"},
        Fault{"keySpecial-noisy-stderr", "", ""}, Fault{"tumble-crash", "tumble", "signal SIGABRT"},
        Fault{"tumble-eye-stays", "tumble", "the eye did not move"},
        Fault{"tumble-own-copy", "tumble", "after the left drag by (0, 10) pixels (step 3 of 3)"},
        Fault{"motion-nan", "motion", "the eye holding NaN"},
        Fault{"motion-pan-reversed", "motion", "the eye moved 1 unit along +u"},
        Fault{"display-wrong-order", "display", "minus the eye itself"},
        Fault{"display-writes-viewRotation", "display",
              "display changed the camera it draws with: a turn of 1 degree about the camera's "
              "own y axis"},
        Fault{"display-calls-calcUVN", "display", "a view matrix whose turn is not that of"},
        Fault{"display-swaps-twice", "", ""}, Fault{"display-redraws-continuously", "", ""}),
    [](const testing::TestParamInfo<Fault>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// The hand-out holds no solution in any form: no line of the five functions' full form in
// any file, no computation of a camera in the kit, and recorded results that are numbers
// only; its app/main.cpp is the starter form and speaks of the starter only.
TEST(Kit, HandoutHoldsNoSolution) {
    TempDir dir;
    const std::string handout = makeHandout(dir);

    const std::string starter = mainForm(true);
    std::set<std::string> starterLines, fullOnly;
    for (std::istringstream in(starter); !in.eof();) {
        std::string line;
        std::getline(in, line);
        starterLines.insert(normalized(line, true));
    }
    for (std::istringstream in(mainForm(false)); !in.eof();) {
        std::string line;
        std::getline(in, line);
        const std::string code = normalized(line, true);
        if (!code.empty() && !starterLines.count(code))
            fullOnly.insert(code);
    }
    ASSERT_FALSE(fullOnly.empty());

    // The algebra's builders and products that compute a camera; the kit reads, compares
    // and describes numbers only.
    static const std::regex computes(
        R"(\b(Rotate[XYZ]|Translate|Perspective|LookAt|cross|normalize|transpose)\s*\(|\bmat4\b\s*\(|\*\s*viewRotation|viewRotation\s*\*)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(handout)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".png")
            continue;
        ++files;
        const std::string path = entry.path().string();
        const std::string text = readFile(path);
        std::istringstream in(text);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string normal = normalized(line, false);
            for (const std::string& solution : fullOnly)
                EXPECT_EQ(normal.find(solution), std::string::npos)
                    << path << ":" << number << " holds \"" << solution << "\"";
            if (path.find("/kit/") != std::string::npos) {
                EXPECT_FALSE(std::regex_search(line, computes))
                    << path << ":" << number << " computes: " << line;
            }
        }
    }
    EXPECT_GT(files, 40);

    // The recorded results: comments, case names, and words of the probe with numbers.
    static const std::regex dataLine(
        R"(#.*|case [\w-]+|start none|(start|(expected|starter) \d+) eye( \S+){4} viewRotation( \S+){16}( view( none|( \S+){16})( after eye( \S+){4} viewRotation( \S+){16})?)?)");
    static const std::regex number(R"(-?(\d+(\.\d*)?([eE][-+]?\d+)?|nan|inf))");
    std::istringstream recorded(readFile(handout + "/kit/recorded/recorded.txt"));
    int lines = 0;
    for (std::string line; std::getline(recorded, line); ++lines) {
        ASSERT_TRUE(std::regex_match(line, dataLine)) << line;
        std::istringstream words(line);
        static const std::set<std::string> keywords = {
            "case", "start", "expected", "starter", "eye", "viewRotation", "view", "none", "after"};
        std::string word;
        for (words >> word; line[0] != '#' && word != "case" && words >> word;) {
            if (!keywords.count(word)) {
                EXPECT_TRUE(std::regex_match(word, number)) << word << " in " << line;
            }
        }
    }
    EXPECT_GT(lines, 50);

    const std::string main = readFile(handout + "/app/main.cpp");
    EXPECT_EQ(main, starter);
    EXPECT_EQ(main.find("TARNIK_STARTER"), std::string::npos);
    EXPECT_EQ(main.substr(0, main.find("#include")).find("tarnik`,"), std::string::npos);
    EXPECT_NE(main.substr(0, main.find("#include")).find("starter"), std::string::npos);
    EXPECT_FALSE(fs::exists(handout + "/tests"));
    EXPECT_FALSE(fs::exists(handout + "/scripts/handout"));
    EXPECT_TRUE(fs::exists(handout + "/.github/workflows/check.yml"));
}

// A fresh hand-out's untouched starter reports all five functions not started with status
// 1. A copy of it that brings its old build folder along, with every function completed,
// is checked from its own sources (all done, status 0), not from the folder it was copied
// from.
TEST(Kit, UntouchedHandoutIsNotStartedAndACopiedCompletedOnePasses) {
    TempDir dir;
    const std::string handout = makeHandout(dir);
    Result r = checkHandout(handout, dir.path() + "/untouched.json");
    EXPECT_EQ(r.status, 1);
    expectStatuses(readFile(dir.path() + "/untouched.json"), {}, "not started");
    EXPECT_NE(r.out.find("building tarnik_start"), std::string::npos) << "no progress shown";

    const std::string copy = dir.path() + "/copy";
    fs::copy(handout, copy, fs::copy_options::recursive);
    std::string source = readFile(copy + "/app/main.cpp");
    const std::string full = mainForm(false);
    for (const char* head :
         {"void calcUVN(", "void keySpecial(", "void tumble(", "void display(", "void motion("}) {
        const std::string empty = definition(source, head);
        source.replace(source.find(empty), empty.size(), definition(full, head));
    }
    writeFile(copy + "/app/main.cpp", source);
    r = checkHandout(copy, dir.path() + "/completed.json");
    EXPECT_EQ(r.status, 0);
    expectStatuses(readFile(dir.path() + "/completed.json"), {}, "done");
    EXPECT_NE(r.out.find("not from this tree"), std::string::npos)
        << "the copied build folder was used as it was";
}

// In a plain build of the hand-out, ctest passes: no test needs the full program.
TEST(Kit, HandoutsOwnTestsPass) {
    TempDir dir;
    const std::string handout = makeHandout(dir);
    const std::string build = dir.path() + "/build";
    Result r = run({"cmake", "-S", handout, "-B", build}, "", BuildSeconds);
    ASSERT_EQ(r.status, 0) << r.out;
    r = run({"cmake", "--build", build, "-j4"}, "", BuildSeconds);
    ASSERT_EQ(r.status, 0) << r.out;
    r = run({"ctest", "--no-tests=error"}, build, BuildSeconds);
    EXPECT_EQ(r.status, 0) << r.out;
}

// A folder of submissions is checked with this tree's checker: one row per student in the
// summary table, whatever the length of the name, a JSON result each in students/, and a
// submission that does not build says so, in a build log of its own that begins with the
// compiler's error. Only NAME.cpp files and folders holding app/main.cpp are submissions.
TEST(Kit, FolderOfSubmissionsGivesASummaryTable) {
    TempDir dir;
    const std::string in = dir.path() + "/submissions";
    fs::create_directories(in + "/ada/app");
    fs::copy_file(Submissions + "/keySpecial-world-axes.cpp", in + "/ada/app/main.cpp");
    fs::copy_file(Submissions + "/does-not-build.cpp", in + "/bob.cpp");
    const std::string longName = "carla-maria-of-the-very-long-name-indeed";
    fs::copy_file(Submissions + "/keySpecial-world-axes.cpp", in + "/" + longName + ".cpp");
    // Ada also handed in a checker of her own, which must take no part; the teacher's notes
    // and an old result in the folder are no submissions.
    fs::create_directories(in + "/ada/kit");
    writeFile(in + "/ada/kit/CheckExercise.cpp", "int main() { return 0; }\n");
    writeFile(in + "/expected.json", "{}\n");
    writeFile(in + "/notes.txt", "to grade by Friday\n");
    fs::create_directories(in + "/old-results");
    const std::string results = dir.path() + "/results";
    const Result r =
        run({SourceDir + "/scripts/check-exercise", "--submissions", in, "--results", results}, "",
            BuildSeconds);
    std::cout << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string table = readFile(results + "/summary.txt");
    EXPECT_TRUE(std::regex_search(table, std::regex(R"(ada +6/6 +3/11 x +6/6 +5/5 +4/4 +24/32)")))
        << table;
    EXPECT_TRUE(std::regex_search(table, std::regex(R"(bob +0/6 x .*does not build)"))) << table;
    EXPECT_NE(table.find("3 submissions checked"), std::string::npos) << table;
    // Every column begins where its heading does.
    std::istringstream lines(table);
    std::string heading;
    std::getline(lines, heading);
    const size_t column = heading.find("calcUVN");
    for (const std::string& name : {std::string("ada"), std::string("bob"), longName}) {
        const size_t at = table.find("\n" + name + " ");
        ASSERT_NE(at, std::string::npos) << name << " in:\n" << table;
        EXPECT_EQ(table.substr(at + 1 + column, 4), name == "bob" ? "0/6 " : "6/6 ") << table;
    }
    const std::string students = results + "/students";
    expectStatuses(readFile(students + "/ada.json"), {{"keySpecial", "wrong"}}, "done");
    EXPECT_NE(readFile(students + "/bob.json").find(R"("built": false)"), std::string::npos);
    for (const char* stray : {"expected", "notes", "old-results"})
        EXPECT_FALSE(fs::exists(students + "/" + stray + ".json")) << stray;
    // Bob's own build log, his compiler's error on its first line and no one else's files.
    const std::string buildLog = readFile(students + "/bob.build.log");
    EXPECT_NE(buildLog.substr(0, buildLog.find('\n')).find("error"), std::string::npos) << buildLog;
    EXPECT_NE(buildLog.find("bob.cpp"), std::string::npos) << buildLog;
    EXPECT_EQ(buildLog.find("ada"), std::string::npos) << buildLog;
}
