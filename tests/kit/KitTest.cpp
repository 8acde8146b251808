// Tests of the exercise kit: check_exercise judges each camera function on its own, on the
// full program and on deliberately faulty solutions; scripts/handout writes a hand-out that
// holds no solution; scripts/check-exercise builds and checks hand-outs and submissions as
// students and teachers use it.
//
// They run the real programs and scripts. The faulty solutions are probe builds of this
// build folder (tests/kit/CMakeLists.txt), built once; so are one hand-out and a plain
// build of it, which the hand-out tests share (they copy it where they change it); the
// submission tests build fresh folders of their own (about a minute each).
#include "CameraWords.h"
#include "Cases.h"
#include "Judge.h"
#include "Process.h"
#include "SandboxHere.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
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
// The hand-out of this build and a plain build of it, in the test run's TMPDIR
// (tests/kit/CMakeLists.txt: kit_handout, kit_handout_build), to read only.
std::string handoutFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + TARNIK_KIT_HANDOUT_FOLDER;
}
const std::string Handout = handoutFolder() + "/handout";
const std::string HandoutBuild = handoutFolder() + "/build";
const double CheckSeconds = 300;  // one check, generously
const double BuildSeconds = 900;  // a fresh build and checks

// The camera functions' names, in the order of the check.
const std::vector<std::string> Functions = [] {
    std::vector<std::string> names;
    for (CameraFunction f : cameraFunctions())
        names.push_back(functionName(f));
    return names;
}();

// The cases of a function (its points at most), and of all five.
int maxPoints(const std::string& function) {
    const std::vector<CameraCase>& cases = cameraCases();
    return int(std::count_if(cases.begin(), cases.end(), [&](const CameraCase& c) {
        return functionName(c.function) == function;
    }));
}
std::string allPoints() { return std::to_string(cameraCases().size()); }

// The points a submission may earn, per function and in all, from the first to the second;
// the function it has wrong.
struct PointsRange {
    std::map<std::string, std::array<int, 2>> of;
    std::array<int, 2> all = {0, 0};
    std::string wrong;
};

// "(3|4)": a whole number from lo to hi.
std::string anyOf(const std::array<int, 2>& range) {
    std::string text = "(";
    for (int points = range[0]; points <= range[1]; ++points)
        text += (points == range[0] ? "" : "|") + std::to_string(points);
    return text + ")";
}

// A row of the summary table after the name: "5/6 +3/11 x +..." with the total, the wrong
// function marked "x".
std::string pointsRow(const PointsRange& range) {
    std::string row;
    for (const std::string& function : Functions) {
        const int max = maxPoints(function);
        const std::array<int, 2>& points = range.of.at(function);
        row += anyOf(points) + "/" + std::to_string(max) + (function == range.wrong ? " x" : "") +
               " +";
    }
    return row + anyOf(range.all) + "/" + allPoints();
}

// What Ada (a keySpecial turning about the world's axes) earns: of keySpecial, the cases
// of keys that only move the eye or redraw, and its mixed case where that holds moves only;
// of every other function, each case but the mixed one, which a turn of hers may leave
// undecided.
PointsRange adasPoints() {
    PointsRange range;
    for (const std::string& function : Functions)
        range.of[function] = {maxPoints(function) - 1, maxPoints(function)};
    int moves = 0;
    for (const CameraCase& c : cameraCases()) {
        const bool movesOnly = std::all_of(c.actions.begin(), c.actions.end(), [](const auto& a) {
            return a.kind == CameraAction::Key &&
                   (a.key == "Home" || a.key == "End" || a.key == "Next");
        });
        moves += c.function == CameraFunction::keySpecial && c.by.empty() && movesOnly;
    }
    range.of["keySpecial"] = {moves, moves + 1};
    range.wrong = "keySpecial";
    for (const auto& [function, points] : range.of) {
        range.all[0] += points[0];
        range.all[1] += points[1];
    }
    return range;
}

// The seeds whose cases the build records for these tests (tests/kit/CMakeLists.txt).
const std::vector<uint32_t> TestSeeds = {TARNIK_KIT_TEST_SEEDS};
std::string seededRecording(uint32_t seed) { return TARNIK_KIT_SEEDED + std::to_string(seed); }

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

// The ids of the cases of a JSON result that the untouched starter passes too, and of the
// cases that pass, whatever the starter does.
std::set<std::string> casesWhere(const std::string& json, const std::string& pattern) {
    std::set<std::string> ids;
    const std::regex entry(R"re(\{"function": "\w+", "id": "([^"]*)"[^}]*)re" + pattern);
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it)
        ids.insert((*it)[1]);
    return ids;
}
std::set<std::string> starterPasses(const std::string& json) {
    return casesWhere(json, R"re("starter_passes": true)re");
}
std::set<std::string> passing(const std::string& json) {
    return casesWhere(json, R"re("result": "pass")re");
}

// The "seen" (or "expected") words of the failing cases of one function in a JSON result.
std::string seenOf(const std::string& json, const std::string& function,
                   const std::string& field = "seen") {
    std::string words;
    static const std::regex entry(
        R"re(\{"function": "(\w+)", "id": "[^"]*", "name": "[^"]*", "result": "fail",\s*"expected": "([^"]*)",\s*"seen": "([^"]*)")re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it)
        if ((*it)[1] == function)
            words += std::string((*it)[field == "seen" ? 3 : 2]) + "\n";
    return words;
}

// The points of each function in a JSON result.
std::map<std::string, int> pointsOf(const std::string& json) {
    std::map<std::string, int> found;
    static const std::regex entry(R"re(\{"name": "(\w+)", "status": "[a-z ]+", "points": (\d+))re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), entry);
         it != std::sregex_iterator(); ++it)
        found[(*it)[1]] = std::stoi((*it)[2]);
    return found;
}

void expectStatuses(const std::string& json, const std::map<std::string, std::string>& expected,
                    const std::string& others) {
    const auto found = statuses(json);
    for (const std::string& function : Functions) {
        ASSERT_TRUE(found.count(function)) << "no status for " << function << " in:\n" << json;
        const auto it = expected.find(function);
        EXPECT_EQ(found.at(function), it == expected.end() ? others : it->second)
            << function << " in:\n"
            << json;
    }
}

// Runs check_exercise on a probe build of this build folder, on the cases of `seed` if
// given; returns its JSON result.
std::string checkProbe(const std::string& probe, int expectedStatus,
                       const std::optional<uint32_t>& seed = {}) {
    TempFolder dir;
    const std::string json = dir.path() + "/result.json";
    std::vector<std::string> argv = {
        BuildDir + "/check_exercise", "--probe", probe, "--quiet", "--json", json, "--junit",
        dir.path() + "/result.xml"};
    if (seed)
        argv.insert(argv.end(),
                    {"--seed", std::to_string(*seed), "--recorded", seededRecording(*seed)});
    const Result r = run(argv, BuildDir, CheckSeconds);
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
    const char* expected = "";     // words its failing cases expect
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class FaultySolution : public testing::TestWithParam<Fault> {};

}  // namespace

// Every case passes on the full program, and the check says so with status 0.
TEST(Kit, FullProgramPassesEveryCase) {
    const std::string json = checkProbe("tarnik_probe", 0);
    expectStatuses(json, {}, "done");
    EXPECT_NE(
        json.find(R"("totals": {"points": )" + allPoints() + R"(, "max_points": )" + allPoints()),
        std::string::npos)
        << json;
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

// A faulty solution is blamed on its own function only, with words that say what it does
// (rows of unit length that are not perpendicular, a translation in the wrong row, a tumble
// the wrong way, against the direction the expected words give); a mixed case of another
// function that its mistake leaves undecided fails nothing of that function, which stays
// done. A correct one written or drawing in a way of its own (a noisy standard error, two
// swaps per frame, a redraw that never stops, a tumble by Rodrigues' formula, a main.cpp that
// names no point of start-up) is done. What a program prints never counts, and a program that
// stops in init at start-up is told as such, whatever order init calls its parts in, in a few
// seconds.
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
        EXPECT_NE(seenOf(json, f.function, "expected").find(f.expected), std::string::npos) << json;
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
        Fault{"calcUVN-exits-initGL-first", "calcUVN",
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
        Fault{"calcUVN-not-perpendicular", "calcUVN",
              "u, v and n are unit length but not perpendicular to each other: u.v = 0, u.n = 0 "
              "and v.n = 0.447"},
        Fault{"display-translation-in-row-3", "display",
              "the turn of viewRotation in the view matrix, but a translation in its row 3, (0, "
              "-4.472, -35.777, 1), where a view matrix has (0, 0, 0, 1): the translation belongs "
              "in column 3 (row 3 holds the right one, in the wrong place)"},
        Fault{"tumble-turns-backwards", "tumble",
              "after the left drag by (10, 0) pixels, a turn of -5 degrees about the world's y "
              "axis (the world turning clockwise seen from above)",
              "wrong",
              "after the left drag by (10, 0) pixels, a turn of 5 degrees about the world's y axis "
              "through the origin, the world turning counter-clockwise seen from above (the near "
              "side of the world following the mouse to the right)"},
        Fault{"display-swaps-twice", "", ""}, Fault{"display-redraws-continuously", "", ""},
        Fault{"correct-tumble-rodrigues", "", ""},
        Fault{"correct-without-start-up-points", "", ""}),
    [](const testing::TestParamInfo<Fault>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

namespace {

// The untouched starter with one function broken (submissions/starter-NAME.fault).
struct BrokenStarter {
    const char* name;
    const char* broken;  // the function broken, or "" for one that is only junk
};

void PrintTo(const BrokenStarter& starter, std::ostream* out) { *out << starter.name; }

class StarterBroken : public testing::TestWithParam<BrokenStarter> {};

}  // namespace

// The untouched starter with a function broken where another function's step of a mixed
// case runs it (an end, a hang, a skipped redisplay), or with a line of junk in keySpecial
// that passes nothing new, earns no point at all, on the fixed cases and on a seed's (whose
// mixed cases hold other functions' steps, r among them): each function it did not write
// is "not started", and the broken one earns nothing either.
TEST_P(StarterBroken, EarnsNoPoint) {
    const BrokenStarter b = GetParam();
    for (const std::optional<uint32_t> seed :
         {std::optional<uint32_t>(), std::optional(TestSeeds[0])}) {
        SCOPED_TRACE(seed ? "seed " + std::to_string(*seed) : "the fixed cases");
        const std::string json =
            checkProbe(std::string("kit_fault_starter-") + b.name + "_probe", 1, seed);
        const auto found = statuses(json);
        const auto points = pointsOf(json);
        for (const std::string& function : Functions) {
            EXPECT_EQ(points.count(function) ? points.at(function) : -1, 0) << function << ":\n"
                                                                            << json;
            if (function != std::string(b.broken)) {
                EXPECT_EQ(found.count(function) ? found.at(function) : "", "not started")
                    << function << ":\n"
                    << json;
            }
        }
        EXPECT_NE(json.find(R"("totals": {"points": 0,)"), std::string::npos) << json;
    }
}

INSTANTIATE_TEST_SUITE_P(Kit, StarterBroken,
                         testing::Values(BrokenStarter{"keySpecial-exits", "keySpecial"},
                                         BrokenStarter{"keySpecial-no-redisplay", "keySpecial"},
                                         BrokenStarter{"keySpecial-junk", ""},
                                         BrokenStarter{"tumble-exits", "tumble"},
                                         BrokenStarter{"tumble-hangs", "tumble"},
                                         BrokenStarter{"tumble-no-redisplay", "tumble"},
                                         BrokenStarter{"motion-exits", "motion"},
                                         BrokenStarter{"calcUVN-exits-on-r", "calcUVN"}),
                         [](const testing::TestParamInfo<BrokenStarter>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// A program whose window is gone between its first frame and the next input (its display
// ends it from the second frame on) is judged like any program that ends, case by case: the
// check itself ends as a check with failing cases (status 1), never as one that could not
// run, and no point is earned.
TEST(Kit, ProgramEndingUnderTheCheckersRequestIsJudged) {
    const std::string json = checkProbe("kit_fault_starter-display-exits-later_probe", 1);
    EXPECT_NE(json.find(R"("totals": {"points": 0,)"), std::string::npos) << json;
    EXPECT_NE(json.find("the program ended while it handled"), std::string::npos) << json;
}

// The hand-out holds no solution in any form: no line of the five functions' full form in
// any file, no computation of a camera in the kit (whose copy of the starter form, for the
// outside view of its pictures, is app/main.cpp as handed out), and recorded results that
// are numbers only; its app/main.cpp is the starter form and speaks of the starter only.
TEST(KitHandout, HoldsNoSolution) {
    const std::string& handout = Handout;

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
    const std::string starterCopy = handout + "/kit/outside/StarterModule.cpp";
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
            // The kit's own copy of the starter form, which draws the outside view of its
            // pictures, is app/main.cpp as handed out (below), not a computation of the kit.
            if (path.find("/kit/") != std::string::npos && path != starterCopy) {
                EXPECT_FALSE(std::regex_search(line, computes))
                    << path << ":" << number << " computes: " << line;
            }
        }
    }
    EXPECT_GT(files, 40);
    EXPECT_EQ(readFile(starterCopy), readFile(handout + "/app/main.cpp"));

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
// 1; each case it passes all the same (Page Down, which is to leave the camera as it is)
// says so on the console and in the JSON, and no other does. A copy of it that brings its
// old build folder along, with every function completed, is checked from its own sources
// (all done, status 0), not from the folder it was copied from; the same cases are marked.
TEST(KitHandout, UntouchedIsNotStartedAndACopiedCompletedOnePasses) {
    TempFolder dir;
    const std::string handout = dir.path() + "/handout";
    fs::copy(Handout, handout, fs::copy_options::recursive);
    Result r = checkHandout(handout, dir.path() + "/untouched.json");
    EXPECT_EQ(r.status, 1);
    const std::string untouched = readFile(dir.path() + "/untouched.json");
    expectStatuses(untouched, {}, "not started");
    EXPECT_NE(r.out.find("building tarnik_start"), std::string::npos) << "no progress shown";
    const std::set<std::string> marked = starterPasses(untouched);
    EXPECT_TRUE(marked.count("keySpecial-page-down")) << untouched;
    EXPECT_EQ(passing(untouched), marked) << untouched;
    EXPECT_EQ(std::regex_search(r.out, std::regex(R"( \.\.\. pass\n)")), false) << r.out;
    EXPECT_NE(
        r.out.find("Page Down, camera turned ... pass (the untouched starter passes this too)"),
        std::string::npos)
        << r.out;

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
    const std::string completed = readFile(dir.path() + "/completed.json");
    expectStatuses(completed, {}, "done");
    EXPECT_EQ(starterPasses(completed), marked) << completed;
    EXPECT_LT(marked.size(), passing(completed).size()) << completed;
    EXPECT_NE(r.out.find("not from this tree"), std::string::npos)
        << "the copied build folder was used as it was";
}

// In a plain build of the hand-out (which kit_handout_build makes), ctest passes: no test
// needs the full program.
TEST(KitHandoutBuilt, OwnTestsPass) {
    const Result r = run({"ctest", "--no-tests=error"}, HandoutBuild, BuildSeconds);
    EXPECT_EQ(r.status, 0) << r.out;
}

// A folder of submissions is checked with this tree's checker: one row per student in the
// summary table, whatever the length of the name, a JSON result each in students/, and a
// submission that does not build says so, in a build log of its own that begins with the
// compiler's error. Only NAME.cpp files and folders holding app/main.cpp are submissions.
TEST(Kit, FolderOfSubmissionsGivesASummaryTable) {
    TempFolder dir;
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
    // The table is the same with or without a sandbox; where none can be made (the sandbox's
    // own tests skip there), the honest submissions here are graded without.
    std::vector<std::string> grade = {SourceDir + "/scripts/check-exercise", "--submissions", in,
                                      "--results", results};
    if (!whyNoSandbox(SourceDir).empty())
        grade.push_back("--no-sandbox");
    const Result r = run(grade, "", BuildSeconds);
    std::cout << r.out;
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string table = readFile(results + "/summary.txt");
    // Ada's keySpecial turns about the world's axes: it fails the cases of its turns, and
    // its mixed case unless that holds moves only; the mixed case of each other function
    // may hold a turn of hers, which leaves it undecided, without a point (the cases are
    // drawn afresh for each grading).
    EXPECT_TRUE(std::regex_search(table, std::regex("ada +" + pointsRow(adasPoints())))) << table;
    EXPECT_TRUE(std::regex_search(
        table, std::regex("bob +0/" + std::to_string(maxPoints("calcUVN")) + " +0/" +
                          std::to_string(maxPoints("keySpecial")) + " .*does not build")))
        << table;
    expectStatuses(readFile(results + "/students/bob.json"), {}, "does not build");
    EXPECT_NE(table.find("3 submissions checked"), std::string::npos) << table;
    // Every column begins where its heading does.
    std::istringstream lines(table);
    std::string heading;
    std::getline(lines, heading);
    const size_t column = heading.find("calcUVN");
    for (const std::string& name : {std::string("ada"), std::string("bob"), longName}) {
        const size_t at = table.find("\n" + name + " ");
        ASSERT_NE(at, std::string::npos) << name << " in:\n" << table;
        const std::string of = "/" + std::to_string(maxPoints("calcUVN")) + " ";
        const std::string calcUVN = table.substr(at + 1 + column, of.size() + 1);
        EXPECT_TRUE(name == "bob" ? calcUVN == "0" + of
                                  : calcUVN == std::to_string(maxPoints("calcUVN") - 1) + of ||
                                        calcUVN == std::to_string(maxPoints("calcUVN")) + of)
            << table;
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

namespace {

// Everything a seed draws, in one text: the starts, the inputs and the words of each case.
std::string inputsOf(const std::vector<CameraCase>& cases) {
    std::ostringstream text;
    for (const CameraCase& c : cases) {
        text << c.id << ": " << c.start << " t " << c.t << ";";
        for (const CameraAction& a : c.setup)
            text << " " << a.describe() << " in " << a.steps;
        text << " then";
        for (const CameraAction& a : c.actions)
            text << " " << a.describe() << " in " << a.steps;
        for (const std::string& words : c.expected)
            text << " / " << words;
        text << "\n";
    }
    return text.str();
}

// The recorded start camera of each case set up by keys and drags: "eye ... viewRotation ...".
std::map<std::string, std::string> recordedStarts(const std::string& dir) {
    std::map<std::string, std::string> starts;
    std::istringstream in(readFile(dir + "/recorded.txt"));
    std::string id;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("case ", 0) == 0)
            id = line.substr(5);
        else if (line.rfind("start eye", 0) == 0)
            starts[id] = line.substr(6);
    }
    return starts;
}

double length(const std::array<double, 4>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The angle between the x, y, z parts of two vectors, in degrees.
double degreesBetween(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (length(a) * length(b));
    return std::acos(std::max(-1.0, std::min(1.0, cosine))) * 180 / M_PI;
}

}  // namespace

// A seed draws the same cases each time and another seed other ones, the cases keeping
// their ids and functions (a name may tell what was drawn); the fixed cases are none of them. The
// cases of seed 1 are pinned here in part, as every machine must draw them alike.
TEST(KitSeeds, OneSeedDrawsTheSameCasesAnotherSeedOthers) {
    const std::vector<CameraCase>& fixed = cameraCases();
    std::set<std::string> drawn = {inputsOf(fixed)};
    for (uint32_t seed : {0u, 1u, 2u, 4000000000u, 4294967295u}) {
        const std::vector<CameraCase> cases = cameraCases(seed);
        ASSERT_EQ(cases.size(), fixed.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(cases[i].id, fixed[i].id);
            EXPECT_EQ(cases[i].function, fixed[i].function);
        }
        EXPECT_EQ(inputsOf(cases), inputsOf(cameraCases(seed))) << seed;
        EXPECT_TRUE(drawn.insert(inputsOf(cases)).second) << "seed " << seed << " as another";
    }
    const std::vector<CameraCase> one = cameraCases(1);
    EXPECT_EQ(one[1].id, "calcUVN-along-x");
    EXPECT_EQ(one[1].start,
              "viewRotation 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 calcUVN 2.5 0 0 0 0 2.5 0 0");
    ASSERT_EQ(one[6].id, "keySpecial-up");
    ASSERT_EQ(one[6].setup.size(), 2u);
    EXPECT_EQ(one[6].setup[0].describe() + ", " + one[6].setup[1].describe() + ", then " +
                  one[6].actions.at(0).describe(),
              "28 presses of the Left key, 11 presses of the Up key, then the Up key");
    const auto mixed = std::find_if(one.begin(), one.end(),
                                    [](const CameraCase& c) { return c.id == "keySpecial-mixed"; });
    ASSERT_NE(mixed, one.end());
    EXPECT_EQ(mixed->name,
              "Down arrow, Insert, a tumble about the point ahead, r, then Down arrow");
    EXPECT_EQ(mixed->t, 1);
}

namespace {

// The cases of a seed as they are pinned: per case its id, its name, its start and its inputs
// (each with the function it exercises).
std::string pinnedText(const std::vector<CameraCase>& cases) {
    std::ostringstream text;
    for (const CameraCase& c : cases) {
        text << c.id << ": " << c.name << "\n  start " << (c.start.empty() ? "t " : c.start + " t ")
             << c.t;
        for (const CameraAction& a : c.setup)
            text << ", " << a.describe() << " in " << a.steps;
        text << "\n  inputs";
        for (size_t i = 0; i < c.actions.size(); ++i)
            text << (i == 0 ? " " : ", ") << c.actions[i].describe() << " in " << c.actions[i].steps
                 << " (" << functionName(c.actionBy(i)) << ")";
        text << "\n";
    }
    return text.str();
}

// The cases of the seeds in a text of pinnedText's, each by "SEED ID".
std::map<std::string, std::string> casesIn(const std::string& text) {
    std::map<std::string, std::string> cases;
    std::string seed, key;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("seed ", 0) == 0) {
            seed = line.substr(5);
            continue;
        }
        if (line.rfind("  ", 0) != 0)
            key = seed + " " + line.substr(0, line.find(':'));
        cases[key] += line + "\n";
    }
    return cases;
}

}  // namespace

// The cases of two seeds are pinned (tests/kit/SeededCases.txt): a change that moves a case
// of a seed, or drops one, fails here; a new case, or one moved in its table, changes no
// other. Where the cases of a seed are meant to change, that file changes with the kit's
// version.
TEST(KitSeeds, TwoSeedsDrawThePinnedCases) {
    std::string text;
    for (uint32_t seed : {1u, 4000000000u}) {
        const std::vector<CameraCase> cases = cameraCases(seed);
        text += "seed " + std::to_string(seed) + "\n" + pinnedText(cases);
        std::set<std::string> ids;
        for (const CameraCase& c : cases)
            EXPECT_TRUE(ids.insert(c.id).second) << "two cases " << c.id;
    }
    const std::map<std::string, std::string> drawn = casesIn(text);
    const std::map<std::string, std::string> pinned =
        casesIn(readFile(SourceDir + "/tests/kit/SeededCases.txt"));
    EXPECT_FALSE(pinned.empty());
    for (const auto& [key, pinnedCase] : pinned) {
        const auto found = drawn.find(key);
        if (found == drawn.end())
            ADD_FAILURE() << "seed " << key << " is pinned but no longer drawn";
        else
            EXPECT_EQ(found->second, pinnedCase) << "seed " << key;
    }
}

// Whatever the seed, each case stays what its words say: the direct calls of calcUVN get
// start vectors of the kind named, far from parallel; every drag stays inside the window.
TEST(KitSeeds, DrawnCasesKeepTheirWordsTrue) {
    struct Start {
        const char* id;
        std::function<bool(const ProbeStart&)> holds;
        const char* what;
    };
    const auto unit = [](const std::array<double, 4>& v) {
        return std::fabs(length(v) - 1) < 0.25;
    };
    const Start starts[] = {
        {"calcUVN-along-x",
         [](const ProbeStart& s) {
             return s.VPN[0] > 0 && s.VPN[1] == 0 && s.VPN[2] == 0 && s.VUP[1] > 0 && s.VUP[2] == 0;
         },
         "VPN along +x, VUP above the x axis in the x-y plane"},
        {"calcUVN-long-vectors",
         [&](const ProbeStart& s) {
             return !unit(s.VPN) && !unit(s.VUP) && s.VUP[0] == 0 && s.VUP[1] == 0 && s.VUP[2] > 0;
         },
         "vectors not of unit length, VUP along +z"},
        {"calcUVN-up-with-w", [](const ProbeStart& s) { return s.VPN[1] < 0 && s.VUP[3] == 1; },
         "VPN below the x-z plane, VUP's w 1"},
    };
    for (uint32_t seed = 0; seed < 300; ++seed) {
        const std::vector<CameraCase> cases = cameraCases(seed);
        for (const CameraCase& c : cases) {
            std::vector<CameraAction> all = c.setup;
            all.insert(all.end(), c.actions.begin(), c.actions.end());
            for (const CameraAction& a : all) {
                EXPECT_TRUE(a.kind == CameraAction::Key
                                ? a.times >= 1
                                : std::abs(a.dx) < 200 && std::abs(a.dy) < 200 && a.steps >= 1)
                    << "seed " << seed << ", " << c.id << ": " << a.describe();
            }
            if (!c.start.empty()) {
                ProbeStart s;
                ASSERT_TRUE(ProbeStart::parse(c.start, s)) << c.start;
                const double angle = degreesBetween(s.VPN, s.VUP);
                EXPECT_TRUE(angle >= 30 && angle <= 150)
                    << "seed " << seed << ", " << c.id << ": VPN and VUP " << angle
                    << " degrees apart";
            }
        }
        for (const Start& start : starts) {
            const auto c = std::find_if(cases.begin(), cases.end(),
                                        [&](const CameraCase& c) { return c.id == start.id; });
            ASSERT_NE(c, cases.end()) << start.id;
            ProbeStart s;
            ASSERT_TRUE(ProbeStart::parse(c->start, s));
            EXPECT_TRUE(start.holds(s))
                << "seed " << seed << ", " << c->id << ": " << c->start << " is not " << start.what;
        }
    }
}

// The full program passes every case of each seed, with the seed in its report and its
// JSON, and so does a correct tumble written otherwise (float turns by Rodrigues' formula,
// which land farthest from the recording); the recordings start from cameras of their own,
// apart from the world's axes, and from those of the fixed cases.
TEST(KitSeeds, FullProgramPassesEveryCaseOfEachSeed) {
    std::set<std::map<std::string, std::string>> startsSeen = {
        recordedStarts(BuildDir + "/kit-recorded")};
    for (uint32_t seed : TestSeeds) {
        const std::string recording = seededRecording(seed);
        const std::string text = readFile(recording + "/recorded.txt");
        EXPECT_EQ(text.substr(0, text.find('\n')), "seed " + std::to_string(seed));
        TempFolder dir;
        const std::string json = dir.path() + "/result.json";
        const Result r = run({BuildDir + "/check_exercise", "--probe", "tarnik_probe", "--recorded",
                              recording, "--seed", std::to_string(seed), "--quiet", "--json", json},
                             BuildDir, CheckSeconds);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  "Checking the camera of tarnik: " + allPoints() + " cases of seed " +
                      std::to_string(seed) + ", several to a start of the program while they pass");
        const std::string result = readFile(json);
        expectStatuses(result, {}, "done");
        EXPECT_NE(result.find("\"seed\": " + std::to_string(seed) + ","), std::string::npos)
            << result;
        EXPECT_NE(result.find(R"("totals": {"points": )" + allPoints() + R"(, "max_points": )" +
                              allPoints()),
                  std::string::npos)
            << result;

        const Result otherwise = run(
            {BuildDir + "/check_exercise", "--probe", "kit_fault_correct-tumble-rodrigues_probe",
             "--recorded", recording, "--seed", std::to_string(seed), "--quiet"},
            BuildDir, CheckSeconds);
        EXPECT_EQ(otherwise.status, 0) << otherwise.out;

        std::map<std::string, std::string> starts = recordedStarts(recording);
        EXPECT_TRUE(startsSeen.insert(starts).second) << "seed " << seed << " starts as another";
        // A camera set up by turns has no axis along a world axis.
        for (const CameraCase& c : cameraCases(seed)) {
            if (c.setup.empty())
                continue;
            ProbeStart s;
            ASSERT_TRUE(ProbeStart::parse(starts[c.id], s)) << c.id << ": " << starts[c.id];
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    EXPECT_LT(std::fabs(s.rotation[size_t(4 * row + column)]), 0.99)
                        << c.id << ": " << starts[c.id];
        }
    }
    EXPECT_NE(readFile(BuildDir + "/kit-recorded/recorded.txt").rfind("seed ", 0), 0u)
        << "a seed line in the recording of the fixed cases";
}

// A check refuses, in one line and with status 2, results recorded for other cases than
// its own: another seed's, or the fixed cases for a seeded check and the other way round.
TEST(KitSeeds, RecordingOfOtherCasesIsRefused) {
    const std::string a = std::to_string(TestSeeds[0]), b = std::to_string(TestSeeds[1]);
    struct Mismatch {
        std::string recorded;
        std::vector<std::string> seed;
        std::string words;
    };
    const Mismatch mismatches[] = {
        {seededRecording(TestSeeds[0]),
         {"--seed", b},
         "holds the cases of seed " + a + ", not the cases of seed " + b},
        {seededRecording(TestSeeds[0]),
         {},
         "holds the cases of seed " + a + ", not the fixed cases"},
        {BuildDir + "/kit-recorded",
         {"--seed", a},
         "holds the fixed cases, not the cases of seed " + a},
    };
    for (const Mismatch& m : mismatches) {
        std::vector<std::string> argv = {BuildDir + "/check_exercise",
                                         "--probe",
                                         "tarnik_probe",
                                         "--recorded",
                                         m.recorded,
                                         "--quiet"};
        argv.insert(argv.end(), m.seed.begin(), m.seed.end());
        const Result r = run(argv, BuildDir, CheckSeconds);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(m.words), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

// The autograder's results file: one test per function with its points, and in words its
// status and, for a function that is wrong, its failing cases. A program that does not
// build, or that stopped the checker, gets no point in any.
TEST(KitSeeds, ResultsFileScoresEachFunction) {
    const std::string seed = std::to_string(TestSeeds[0]);
    // Per test: name, score, max_score, the output's first line, whether it tells a case.
    const std::string read =
        "import json, sys\n"
        "for t in json.load(open(sys.argv[1]))['tests']:\n"
        "    print(t['name'], t['score'], t['max_score'], t['output'].split('\\n')[0],\n"
        "          '\\n  expected ' in t['output'])\n";
    const auto results = [&](const std::vector<std::string>& options) {
        TempFolder dir;
        const std::string file = dir.path() + "/results.json";
        std::vector<std::string> argv = {
            BuildDir + "/check_exercise", "--quiet", "--seed", seed, "--results-file", file};
        argv.insert(argv.end(), options.begin(), options.end());
        const Result checked = run(argv, BuildDir, CheckSeconds);
        EXPECT_EQ(checked.status, options[0] == "--not-built" ? 3
                                  : options[0] == "--stopped" ? 4
                                                              : 1)
            << checked.out;
        const Result parsed = run({"python3", "-c", read, file}, "", 60);
        EXPECT_EQ(parsed.status, 0) << parsed.out << readFile(file);
        return parsed.out;
    };

    const std::string fault = results({"--probe", "kit_fault_keySpecial-world-axes_probe",
                                       "--recorded", seededRecording(TestSeeds[0])});
    std::istringstream lines(fault);
    for (const std::string& function : Functions) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << fault;
        const int total = maxPoints(function);
        if (std::string(function) == "keySpecial") {
            EXPECT_TRUE(std::regex_match(
                line,
                std::regex("keySpecial [0-9]+ " + std::to_string(total) + " wrong: [0-9]+ of " +
                           std::to_string(total) + " cases pass True")))
                << line;
            EXPECT_EQ(line.find("keySpecial " + std::to_string(total) + " "), std::string::npos)
                << line;
            continue;
        }
        // Done, each point but those of a mixed case that a turn of keySpecial left
        // undecided, which the output then tells.
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            line, m,
            std::regex(std::string(function) + " ([0-9]+) " + std::to_string(total) +
                       " done: ([0-9]+) of " + std::to_string(total) +
                       " cases pass(?:, ([0-9]+) undecided)? (True|False)")))
            << line;
        const int points = std::stoi(m[1]), undecided = m[3].matched ? std::stoi(m[3]) : 0;
        EXPECT_EQ(std::stoi(m[2]), points) << line;
        EXPECT_EQ(points + undecided, total) << line;
        EXPECT_EQ(m[4] == "True", undecided > 0) << line;
    }
    std::string more;
    EXPECT_FALSE(std::getline(lines, more)) << "more than five tests: " << more;

    const std::string notBuilt = results({"--not-built", "--name", "bob"});
    std::string expected;
    for (const std::string& function : Functions)
        expected += std::string(function) + " 0 " + std::to_string(maxPoints(function)) +
                    " the program does not build False\n";
    EXPECT_EQ(notBuilt, expected);

    // A submission that stopped the checker itself (scripts/check-exercise tells why).
    const std::string stopped = results({"--stopped", "the checker was ended by signal 9"});
    expected.clear();
    for (const std::string& function : Functions)
        expected += std::string(function) + " 0 " + std::to_string(maxPoints(function)) +
                    " not checked: the submission stopped the checker: the checker was ended by "
                    "signal 9 False\n";
    EXPECT_EQ(stopped, expected);
}

namespace {

// The kind of an input: "key Up", "button 1, dx +, dy 0".
std::string inputKind(const CameraAction& a) {
    const auto sign = [](int v) { return v > 0 ? "+" : v < 0 ? "-" : "0"; };
    return a.kind == CameraAction::Key
               ? "key " + a.key
               : "button " + std::to_string(a.button) + ", dx " + sign(a.dx) + ", dy " + sign(a.dy);
}

// The largest amounts of an input: presses, pixels across and up or down, motion steps.
struct InputRange {
    int times = 0, dx = 0, dy = 0, steps = 0;
    int smallest = 1 << 30;  // the smallest of those that are not 0
};

void widen(InputRange& range, const CameraAction& a) {
    for (int v : {a.times, std::abs(a.dx), std::abs(a.dy), a.steps})
        if (v != 0)
            range.smallest = std::min(range.smallest, v);
    range.times = std::max(range.times, a.times);
    range.dx = std::max(range.dx, std::abs(a.dx));
    range.dy = std::max(range.dy, std::abs(a.dy));
    range.steps = std::max(range.steps, a.steps);
}

// The set-up of a case, in words.
std::string setUpOf(const CameraCase& c) {
    std::string text;
    for (const CameraAction& a : c.setup)
        text += a.describe() + " in " + std::to_string(a.steps) + "; ";
    return text;
}

// What sets each mixed case apart from another: whose each step is, what kind of input it
// is, and the tumble point.
std::string structureOf(const CameraCase& c) {
    std::string text = "t " + std::to_string(c.t) + ":";
    for (size_t i = 0; i < c.actions.size(); ++i) {
        const CameraAction& a = c.actions[i];
        text += " " + functionName(c.actionBy(i)) + "/" +
                (a.kind == CameraAction::Key ? a.key : "button " + std::to_string(a.button));
    }
    return text;
}

}  // namespace

// A seed draws each mixed case whole, its structure as well as its amounts: which other
// functions step in (r among them), in which order, with which tumble point; the same for a
// seed every time, and otherwise from seed to seed. Neither the tumble point nor the first
// input marks a mixed case: the cases without a left drag draw their tumble point too, and a
// mixed case begins with an input that a single case sends from the same camera, with the
// same tumble point and amounts in the same ranges, so that it shows itself mixed at its
// second input at the earliest. Each mixed case has a step of its own just after another
// function's (display's part is the frame of each step, whose steps are all the others'),
// and its words stay true: each tumble says which way it turns and about which point, r
// setting it back to the origin.
TEST(KitSeeds, MixedCasesAreDrawnWhole) {
    std::map<std::string, std::set<std::string>> structures;  // per mixed case
    std::map<std::string, std::set<std::string>> othersIn;    // the functions stepping in
    std::set<int> mixedT, singleT;
    // The first inputs that the single cases send from the camera the mixed cases start
    // from, and those of the mixed cases: their kinds with the tumble point, and the range of
    // each kind's amounts.
    std::set<std::string> singleKinds, mixedKinds;
    std::map<std::string, InputRange> singleFirst, mixedFirst;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        const std::vector<CameraCase> cases = cameraCases(seed);
        const std::vector<CameraCase> again = cameraCases(seed);
        const auto mixedOne = std::find_if(cases.begin(), cases.end(),
                                           [](const CameraCase& c) { return !c.by.empty(); });
        ASSERT_NE(mixedOne, cases.end());
        for (const CameraCase& c : cases)
            if (!c.actions.empty() && setUpOf(c) == setUpOf(*mixedOne)) {
                const std::string kind = inputKind(c.actions[0]);
                (c.by.empty() ? singleKinds : mixedKinds)
                    .insert("t " + std::to_string(c.t) + ", " + kind);
                widen((c.by.empty() ? singleFirst : mixedFirst)[kind], c.actions[0]);
            }
        for (size_t i = 0; i < cases.size(); ++i) {
            const CameraCase& c = cases[i];
            EXPECT_EQ(structureOf(c), structureOf(again[i])) << "seed " << seed << ", " << c.id;
            const bool mixed = !c.by.empty();
            bool leftDrag = false;
            for (const CameraAction& a : c.actions)
                leftDrag = leftDrag || (a.kind == CameraAction::Drag && a.button == 1);
            if (mixed) {
                structures[c.id].insert(structureOf(c));
                mixedT.insert(c.t);
                bool ownAfterOther = false;
                for (size_t a = 0; a < c.actions.size(); ++a) {
                    if (c.actionBy(a) != c.function)
                        othersIn[c.id].insert(functionName(c.actionBy(a)));
                    ownAfterOther = ownAfterOther || (a > 0 && c.actionBy(a) == c.function &&
                                                      c.actionBy(a - 1) != c.function);
                }
                EXPECT_TRUE(c.function == CameraFunction::display ? c.view : ownAfterOther)
                    << "seed " << seed << ", " << c.id << ": " << structureOf(c);
            } else if (!leftDrag && c.start.empty()) {
                singleT.insert(c.t);
            }
            // The words of each left drag: its direction, and the point it turns about.
            int t = c.t;
            for (size_t a = 0; a < c.actions.size(); ++a) {
                const CameraAction& action = c.actions[a];
                const std::string& words = c.expected.at(a + 1);
                if (action.kind == CameraAction::Key && action.key == "r")
                    t = 0;
                if (action.kind != CameraAction::Drag || action.button != 1)
                    continue;
                const std::string where = "seed " + std::to_string(seed) + ", " + c.id + ": " +
                                          action.describe() + ": " + words;
                EXPECT_NE(
                    words.find(t == 0 ? "through the origin" : "through the point 30 units ahead"),
                    std::string::npos)
                    << where;
                if (action.dx != 0) {
                    EXPECT_NE(words.find(std::string(" the world turning ") +
                                         (action.dx > 0 ? "counter-clockwise" : "clockwise") +
                                         " seen from above"),
                              std::string::npos)
                        << where;
                }
                if (action.dy != 0) {
                    EXPECT_NE(words.find(action.dy > 0 ? "turning up" : "turning down"),
                              std::string::npos)
                        << where;
                }
                EXPECT_NE(words.find(std::string("following the mouse ") +
                                     (action.dx > 0   ? "to the right"
                                      : action.dx < 0 ? "to the left"
                                      : action.dy > 0 ? "down"
                                                      : "up")),
                          std::string::npos)
                    << where;
            }
        }
    }
    EXPECT_EQ(structures.size(), 5u);  // one mixed case per function
    for (const CameraCase& c : cameraCases()) {
        if (c.by.empty())
            continue;
        EXPECT_GE(structures[c.id].size(), 50u) << c.id;
        // Each of the others steps into it, for some seed.
        std::set<std::string> others = {"calcUVN", "keySpecial", "tumble", "motion"};
        others.erase(functionName(c.function));
        EXPECT_EQ(othersIn[c.id], others) << c.id;
    }
    EXPECT_EQ(mixedT, (std::set<int>{0, 1}));
    EXPECT_EQ(singleT, (std::set<int>{0, 1}));
    // A mixed case begins as some single case from the same camera does.
    EXPECT_FALSE(mixedFirst.empty());
    for (const std::string& kind : mixedKinds) {
        EXPECT_TRUE(singleKinds.count(kind)) << "a mixed case begins with " << kind;
    }
    for (const auto& [kind, range] : mixedFirst) {
        ASSERT_TRUE(singleFirst.count(kind)) << "a mixed case begins with " << kind;
        const InputRange& single = singleFirst.at(kind);
        EXPECT_TRUE(range.times <= single.times && range.dx <= single.dx && range.dy <= single.dy &&
                    range.steps <= single.steps && range.smallest >= single.smallest)
            << kind;
    }
}

namespace {

CameraState camera(double x, const std::array<double, 16>& rotation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                                                                       1, 0, 0, 0, 0, 1}) {
    CameraState s;
    s.eye = {x, 20, 30, 1};
    s.rotation = rotation;
    return s;
}

// A mixed case of tumble with a step of keySpecial between two of its own, recorded: the
// full program moves the eye 1 unit to the right in each step, the starter does nothing.
struct MixedFixture {
    CameraCase c;
    RecordedCase recorded;
    MixedFixture(const std::vector<CameraFunction>& by) {
        c.id = "tumble-fixture";
        c.function = CameraFunction::tumble;
        c.name = "a fixture";
        for (CameraFunction f : by) {
            c.actions.push_back(f == CameraFunction::tumble ? CameraAction::drag(1, 10, 0)
                                                            : CameraAction::press("Right", 5));
            c.by.push_back(f);
        }
        c.expected.assign(by.size() + 1, "");
        for (size_t s = 0; s <= by.size(); ++s) {
            recorded.expected.push_back(camera(double(s)));
            recorded.starter.push_back(camera(0));
        }
    }
};

}  // namespace

// Each step of a mixed case is judged as its function's, in order: an own step that went
// wrong first fails the case, though another function's goes wrong after it; another
// function's step that went wrong first (a wrong camera, an end, a hang, no redraw) leaves
// the case undecided, without a point, while some of the case's own part is still to come,
// and after the last of it takes nothing from a case the function did right.
TEST(KitJudge, StepsAreJudgedAsTheirFunctionsOwn) {
    using F = CameraFunction;
    const double X = 7;  // a wrong eye
    struct Row {
        const char* what;
        std::vector<F> by;
        std::vector<double> eyes;  // the eye x of each state the run got to
        ProbeRun::Trouble trouble;
        int action;  // of the trouble
        const char* result;
    };
    const Row rows[] = {
        {"all right",
         {F::tumble, F::keySpecial, F::tumble},
         {0, 1, 2, 3},
         ProbeRun::None,
         -1,
         "pass"},
        {"own step wrong",
         {F::tumble, F::keySpecial, F::tumble},
         {0, X, X, X},
         ProbeRun::None,
         -1,
         "fail"},
        {"other's step wrong",
         {F::tumble, F::keySpecial, F::tumble},
         {0, 1, X, X},
         ProbeRun::None,
         -1,
         "undecided"},
        {"own step wrong, then the other's ends the program",
         {F::tumble, F::keySpecial, F::tumble},
         {0, X},
         ProbeRun::Ended,
         1,
         "fail"},
        {"other's step ends the program",
         {F::tumble, F::keySpecial, F::tumble},
         {0, 1},
         ProbeRun::Ended,
         1,
         "undecided"},
        {"other's step hangs",
         {F::tumble, F::keySpecial, F::tumble},
         {0, 1},
         ProbeRun::Hangs,
         1,
         "undecided"},
        {"other's step draws nothing",
         {F::tumble, F::keySpecial, F::tumble},
         {0, 1, 2},
         ProbeRun::NoRedisplay,
         1,
         "undecided"},
        {"own step ends the program",
         {F::tumble, F::keySpecial, F::tumble},
         {0, 1, 2},
         ProbeRun::Ended,
         2,
         "fail"},
        {"other's last step wrong, after the own ones",
         {F::tumble, F::tumble, F::keySpecial},
         {0, 1, 2, X},
         ProbeRun::None,
         -1,
         "pass"},
        {"other's last step ends the program, after the own ones",
         {F::tumble, F::keySpecial},
         {0, 1},
         ProbeRun::Ended,
         1,
         "pass"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MixedFixture f(row.by);
        ProbeRun run;
        run.stage = ProbeRun::Drawn;
        run.trouble = row.trouble;
        run.action = row.action;
        run.status = row.trouble == ProbeRun::Ended ? 0 : -1;
        for (double x : row.eyes)
            run.states.push_back(camera(x));
        const CaseResult result = judge(f.c, f.recorded, run);
        EXPECT_EQ(result.pass        ? "pass"
                  : result.undecided ? "undecided"
                                     : "fail",
                  std::string(row.result))
            << result.seen;
        if (result.undecided) {
            EXPECT_EQ(result.seen.rfind("undecided: a step of keySpecial went wrong before "
                                        "tumble's part of the case was done: ",
                                        0),
                      0u)
                << result.seen;
        }
    }
}

// A function earns its points only by cases the untouched starter does not pass too: with
// nothing more, it is not started, whether it behaves as the starter or not. Undecided
// cases fail nothing (the function stays done) and earn nothing.
TEST(KitJudge, PointsComeOnlyFromWhatTheStarterDoesNotPass) {
    const MixedFixture f({CameraFunction::tumble});
    const auto result = [&](const char* kind) {
        CaseResult r;
        r.cameraCase = &f.c;
        const std::string k = kind;
        r.pass = k == "new pass" || k == "starter's pass";
        r.starterPasses = k == "starter's pass";
        r.undecided = k == "undecided";
        r.likeStarter = k == "starter's pass" || k == "fail as the starter";
        return r;
    };
    struct Row {
        std::vector<const char*> cases;
        const char* status;
        int points;
    };
    const Row rows[] = {
        {{"new pass", "new pass", "new pass"}, "done", 3},
        {{"new pass", "undecided", "starter's pass"}, "done", 2},
        {{"new pass", "fail", "starter's pass"}, "wrong", 2},
        {{"fail", "fail", "fail"}, "wrong", 0},
        {{"fail as the starter", "fail as the starter", "starter's pass"}, "not started", 0},
        // One line of junk: it differs from the starter, and passes only what that passes.
        {{"fail", "fail", "starter's pass"}, "not started", 0},
        {{"undecided", "starter's pass"}, "not started", 0},
    };
    for (const Row& row : rows) {
        std::vector<CaseResult> cases;
        std::string what;
        for (const char* kind : row.cases) {
            cases.push_back(result(kind));
            what += std::string(kind) + "; ";
        }
        SCOPED_TRACE(what);
        const std::vector<FunctionResult> functions = functionResults(cases);
        const auto tumble = std::find_if(
            functions.begin(), functions.end(),
            [](const FunctionResult& r) { return r.function == CameraFunction::tumble; });
        ASSERT_NE(tumble, functions.end());
        EXPECT_STREQ(statusWords(tumble->status), row.status);
        EXPECT_EQ(tumble->points, row.points);
        EXPECT_EQ(tumble->maxPoints, int(row.cases.size()));
    }
}

// What is wrong with viewRotation and with the view matrix is told by what it is: rows of
// unit length that are not perpendicular apart from perpendicular ones that are not unit
// length; a view matrix whose turn is right but whose translation is in row 3 (the right
// one or not) apart from one whose translation column is wrong, or whose turn is.
TEST(KitWords, RowsAndViewMatricesAreToldApart) {
    struct Rows {
        std::array<double, 16> rotation;
        const char* words;  // "" for a rotation
    };
    const Rows rows[] = {
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, ""},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0.6, 0.8, 0, 0, 0, 0, 1},
         "u, v and n are unit length but not perpendicular to each other: u.v = 0, u.n = 0 and "
         "v.n = 0.6, where the rows of a rotation give 0"},
        {{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
         "u, v and n are perpendicular to each other but not unit length: their lengths are 2, 1 "
         "and 1, where the rows of a rotation have length 1"},
        {{2, 0, 0, 0, 0, 1, 0, 0, 0, 0.6, 0.8, 0, 0, 0, 0, 1},
         "u, v and n are neither unit length nor perpendicular to each other, as the rows of a "
         "rotation are: their lengths are 2, 1 and 1, u.v = 0, u.n = 0 and v.n = 0.6"},
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, "mirrored (left-handed) frame"},
    };
    for (const Rows& r : rows) {
        const std::string fault = rotationFault(camera(0, r.rotation));
        if (*r.words == '\0')
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(r.words), std::string::npos) << fault;
    }

    // The view of a camera at eye (0, 20, 30), turned 36.87 degrees down: [R | -R eye].
    CameraState expected = camera(0, {1, 0, 0, 0, 0, 0.8, -0.6, 0, 0, 0.6, 0.8, 0, 0, 0, 0, 1});
    expected.haveView = true;
    expected.view = {1, 0, 0, 0, 0, 0.8, -0.6, 2, 0, 0.6, 0.8, -36, 0, 0, 0, 1};
    CameraState starter = expected;
    starter.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -30, 0, 0, 0, 1};
    struct View {
        std::array<double, 16> view;
        const char* words;
    };
    const View views[] = {
        {{1, 0, 0, 0, 0, 0.8, -0.6, 0, 0, 0.6, 0.8, 0, 0, 2, -36, 1},
         "the turn of viewRotation in the view matrix, but a translation in its row 3, (0, 2, "
         "-36, 1), where a view matrix has (0, 0, 0, 1): the translation belongs in column 3 (row "
         "3 holds the right one, in the wrong place)"},
        {{1, 0, 0, 0, 0, 0.8, -0.6, 0, 0, 0.6, 0.8, 0, 0, -20, -30, 1},
         "the turn of viewRotation in the view matrix, but a translation in its row 3, (0, -20, "
         "-30, 1), where a view matrix has (0, 0, 0, 1): the translation belongs in column 3: ["},
        {{1, 0, 0, 0, 0, 0.8, -0.6, -20, 0, 0.6, 0.8, -30, 0, 0, 0, 1},
         "the turn of viewRotation in the view matrix, but its translation column is (0, -20, "
         "-30), minus the eye itself"},
        {{1, 0, 0, 0, 0, 0.8, 0.6, 2, 0, -0.6, 0.8, -36, 0, 0, 0, 1},
         "a view matrix whose turn is not that of viewRotation"},
    };
    for (const View& v : views) {
        CameraState seen = expected;
        seen.view = v.view;
        const std::string words = describeView(seen, expected, starter, Tolerance{});
        EXPECT_NE(words.find(v.words), std::string::npos) << words;
    }
}
