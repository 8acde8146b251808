// check_exercise: runs the camera cases (Cases.h) against the probe build of a program and
// judges each of the five camera functions against the recorded results of the full
// program (Recording.h). scripts/check-exercise builds the programs and runs this.
//
//     check_exercise [--probe PROGRAM] [--name NAME] [--recorded DIR] [--seed N]
//                    [--json FILE] [--junit FILE] [--results-file FILE] [--pictures DIR]
//                    [--sandbox [--sandbox-user UID]] [--budget SECONDS]
//     check_exercise --not-built [--name NAME] [--seed N] [--json FILE] [--junit FILE]
//                    [--results-file FILE]
//     check_exercise --stopped WHY [--name NAME] [--seed N] [--json FILE] [--junit FILE]
//                    [--results-file FILE]
//     check_exercise --record DIR --probe FULL_PROBE --starter STARTER_PROBE [--seed N]
//     check_exercise --verify [--recorded DIR] [--seed N]
//     check_exercise --version | --help
//
// PROGRAM is a probe build in the build folder (default tarnik_start_probe) or a path.
// Without --seed the cases are the fixed ones students practise on; with it, those drawn
// from seed N (Cases.h), checked against a recording of the same seed only. The results
// file is the one hosted autograders read: {"tests": [{"name", "score", "max_score",
// "output"}]}, one test per camera function.
// It starts its own virtual X server. Exit status: 0 every case passes, 1 some case
// fails, 3 the program does not build (--not-built), 4 the submission stopped the
// checker (--stopped, written by scripts/check-exercise, which saw it), 2 a usage error or
// a check that could not run. With --sandbox every run of the program is shut away from
// the machine by kit/sandbox (ProbeSandbox in ProbeRun.h), as uid UID with --sandbox-user
// (which needs root; as root without it, as the sandbox's own unprivileged user). With
// --budget the whole check ends within SECONDS: a case still running then is stopped, and
// the cases after it are not run (each fails, saying so).
#include "CaseRun.h"
#include "Cases.h"
#include "Judge.h"
#include "ProbeRun.h"
#include "Recording.h"
#include "VirtualDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef TARNIK_VERSION
#error "TARNIK_VERSION must give the project's version (kit/CMakeLists.txt sets it)"
#endif
#ifndef TARNIK_KIT_RECORDED
#error \
    "TARNIK_KIT_RECORDED must name the folder of the recorded results (kit/CMakeLists.txt sets it)"
#endif

namespace {

const char* const Usage =
    "usage: check_exercise [--probe PROGRAM] [--name NAME] [--recorded DIR] [--seed N]\n"
    "                      [--json FILE] [--junit FILE] [--results-file FILE] [--pictures DIR]\n"
    "                      [--quiet] [--sandbox [--sandbox-user UID]] [--budget SECONDS]\n"
    "       check_exercise --not-built [--name NAME] [--seed N] [--json FILE] [--junit FILE]\n"
    "                      [--results-file FILE]\n"
    "       check_exercise --stopped WHY [--name NAME] [--seed N] [--json FILE] [--junit FILE]\n"
    "                      [--results-file FILE]\n"
    "       check_exercise --record DIR --probe FULL_PROBE --starter STARTER_PROBE [--seed N]\n"
    "       check_exercise --verify [--recorded DIR] [--seed N]\n"
    "       check_exercise --version | --help\n";

// Counts the indent as well as the text, see wrap().
const int LineWidth = 100;

struct Options {
    std::string probe = "tarnik_start_probe";
    std::string name;
    std::string recorded = TARNIK_KIT_RECORDED;
    std::string json, junit, resultsFile, pictures;
    std::string recordDir, starter;
    std::optional<uint32_t> seed;  // the fixed cases without one
    std::string stopped;           // --stopped: why the submission's check ended before a result
    bool notBuilt = false, verify = false, quiet = false, sandbox = false;
    int budget = 0;                    // seconds for the whole check; none when 0
    std::optional<uid_t> sandboxUser;  // --sandbox-user: the uid every run's program runs as
};

// Fills text with spaces up to a column width, so pad("3/5", 8) gives "3/5" and five spaces. Text
// that already fills or exceeds the width is not cut but gets one space, so neighbouring columns
// stay apart though the later ones shift right.
std::string pad(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Word-wraps text to LineWidth, every line indented by `indent` spaces.
std::string wrap(const std::string& text, int indent) {
    // Reading by >> splits at any white space, so line breaks and runs of spaces in the text are
    // folded into single spaces. Empty text gives an empty string, not an empty line.
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
        // The 1 is the space before the word. With an indent of 4 and 90 characters on the line, a
        // word of 5 still fits (4 + 90 + 1 + 5 = 100), while one of 6 starts a new line. A word
        // longer than the whole width is not split: it gets a line of its own that runs over.
        if (!line.empty() && indent + int(line.size() + 1 + word.size()) > LineWidth) {
            out += std::string(indent, ' ') + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        out += std::string(indent, ' ') + line + "\n";
    return out;
}

// Returns the text with its surrounding quotes, so callers insert the result as it is and add none
// themselves.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // The loop variable must be unsigned: where char is signed, the bytes of a UTF-8 letter are
    // negative and would pass the test for control characters below. As it is, bytes from 0x80 up
    // are copied unchanged.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// Escapes text for an attribute value in double quotes, the one place junit() puts it. The
// apostrophe needs no escape there. Unlike jsonString(), it adds no quotes of its own.
std::string xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// One decimal is enough for the reports, and the result doubles as a bare JSON number, so json()
// writes it without quotes.
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

// A case's result in one word: "pass", "fail" or "undecided" (no point: another function's
// step in it went wrong first).
const char* resultWord(const CaseResult& c) {
    return c.pass ? "pass" : c.undecided ? "undecided" : "fail";
}

// Two separate tallies: points are summed over the functions as functionResults() gave them,
// passed is counted over the single cases. Neither is derived from the other.
struct Totals {
    int points = 0, maxPoints = 0, passed = 0;
};

Totals totalsOf(const std::vector<CaseResult>& cases,
                const std::vector<FunctionResult>& functions) {
    Totals t;
    for (const FunctionResult& f : functions) {
        t.points += f.points;
        t.maxPoints += f.maxPoints;
    }
    for (const CaseResult& c : cases)
        t.passed += c.pass ? 1 : 0;
    return t;
}

void writeFile(const std::string& path, const std::string& text) {
    // One check after the write covers the opening too: a stream that failed to open ignores the
    // insertion and stays failed. The exception travels up to main(), which prints it and returns
    // 2, so a result file that could not be opened is not mistaken for a passing or failing check.
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string json(const std::string& name, bool built, const std::string& stopped,
                 const std::optional<uint32_t>& seed, const std::vector<CaseResult>& cases,
                 const std::vector<FunctionResult>& functions, double totalSeconds) {
    const Totals t = totalsOf(cases, functions);
    std::ostringstream out;
    out << "{\n  \"program\": " << jsonString(name)
        << ",\n  \"kit_version\": " << jsonString(TARNIK_VERSION)
        << ",\n  \"seed\": " << (seed ? std::to_string(*seed) : "null")
        << ",\n  \"built\": " << (built ? "true" : "false");
    if (!stopped.empty())
        out << ",\n  \"stopped\": " << jsonString(stopped);
    out << ",\n  \"functions\": [\n";
    for (size_t i = 0; i < functions.size(); ++i) {
        const FunctionResult& f = functions[i];
        out << "    {\"name\": " << jsonString(functionName(f.function))
            << ", \"status\": " << jsonString(f.status) << ", \"points\": " << f.points
            << ", \"max_points\": " << f.maxPoints << "}" << (i + 1 < functions.size() ? "," : "")
            << "\n";
    }
    out << "  ],\n  \"cases\": [\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const CaseResult& c = cases[i];
        out << "    {\"function\": " << jsonString(functionName(c.cameraCase->function))
            << ", \"id\": " << jsonString(c.cameraCase->id)
            << ", \"name\": " << jsonString(c.cameraCase->name)
            << ", \"result\": " << jsonString(resultWord(c))
            << ",\n     \"expected\": " << jsonString(c.expected)
            << ",\n     \"seen\": " << jsonString(c.seen) << ", \"seconds\": " << seconds(c.seconds)
            << ", \"starter_passes\": " << (c.starterPasses ? "true" : "false") << "}"
            << (i + 1 < cases.size() ? "," : "") << "\n";
    }
    out << "  ],\n  \"totals\": {\"points\": " << t.points << ", \"max_points\": " << t.maxPoints
        << ", \"cases_passed\": " << t.passed << ", \"cases\": " << cases.size()
        << "},\n  \"seconds\": " << seconds(totalSeconds) << "\n}\n";
    return out.str();
}

std::string junit(const std::string& name, const std::vector<CaseResult>& cases,
                  const std::vector<FunctionResult>& functions, double totalSeconds) {
    size_t undecided = 0;
    for (const CaseResult& c : cases)
        undecided += c.undecided ? 1 : 0;
    const Totals t = totalsOf(cases, functions);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\""
        << xml("camera exercise: " + name) << "\" tests=\"" << cases.size() << "\" failures=\""
        << cases.size() - size_t(t.passed) - undecided << "\" skipped=\"" << undecided
        << "\" time=\"" << seconds(totalSeconds) << "\">\n";
    for (const FunctionResult& f : functions) {
        int count = 0, failures = 0, skipped = 0;
        for (const CaseResult& c : cases)
            if (c.cameraCase->function == f.function) {
                ++count;
                failures += c.pass || c.undecided ? 0 : 1;
                skipped += c.undecided ? 1 : 0;
            }
        out << "  <testsuite name=\"" << functionName(f.function) << "\" tests=\"" << count
            << "\" failures=\"" << failures << "\" skipped=\"" << skipped
            << "\">\n    <properties>\n      <property name=\"status\" value=\"" << f.status
            << "\"/>\n      <property name=\"points\" value=\"" << f.points
            << "\"/>\n      <property name=\"max_points\" value=\"" << f.maxPoints
            << "\"/>\n    </properties>\n";
        for (const CaseResult& c : cases) {
            if (c.cameraCase->function != f.function)
                continue;
            out << "    <testcase classname=\"" << functionName(f.function) << "\" name=\""
                << xml(c.cameraCase->name) << "\" time=\"" << seconds(c.seconds) << "\"";
            if (c.pass)
                out << "/>\n";
            else if (c.undecided)
                out << ">\n      <skipped message=\""
                    << xml("expected " + c.expected + "; seen " + c.seen)
                    << "\"/>\n    </testcase>\n";
            else
                out << ">\n      <failure message=\""
                    << xml("expected " + c.expected + "; seen " + c.seen)
                    << "\"/>\n    </testcase>\n";
        }
        out << "  </testsuite>\n";
    }
    out << "</testsuites>\n";
    return out.str();
}

// Why a function is not started.
const std::string NotStartedWords =
    "no case passes that the starter's empty function does not pass too";

// ", 1 undecided": the cases of `f` undecided, if any.
std::string undecidedWords(const std::vector<CaseResult>& cases, const FunctionResult& f) {
    int count = 0;
    for (const CaseResult& c : cases)
        count += c.cameraCase->function == f.function && c.undecided ? 1 : 0;
    return count == 0 ? "" : ", " + std::to_string(count) + " undecided";
}

// The results file of hosted autograders: one test per camera function, its points, and
// in words its status and its failing cases.
std::string autograderResults(bool built, const std::string& stopped,
                              const std::vector<CaseResult>& cases,
                              const std::vector<FunctionResult>& functions) {
    std::ostringstream out;
    out << "{\"tests\": [\n";
    for (size_t i = 0; i < functions.size(); ++i) {
        const FunctionResult& f = functions[i];
        std::string output;
        if (!built)
            output = "the program does not build";
        else if (!stopped.empty())
            output = "not checked: the submission stopped the checker: " + stopped;
        else if (f.status == "not started")
            output = "not started: " + NotStartedWords;
        else if (f.status == "not checked")
            output = "not checked: the program stopped at start-up, before any of its cases ran";
        else
            output = f.status + ": " + std::to_string(f.points) + " of " +
                     std::to_string(f.maxPoints) + " cases pass" + undecidedWords(cases, f);
        if (built && (f.status == "wrong" || f.status == "done"))
            for (const CaseResult& c : cases)
                if (c.cameraCase->function == f.function && !c.pass)
                    output += "\n\n" + c.cameraCase->name + "\n  expected " + c.expected +
                              "\n  seen " + c.seen;
        out << "  {\"name\": " << jsonString(functionName(f.function))
            << ", \"score\": " << f.points << ", \"max_score\": " << f.maxPoints
            << ",\n   \"output\": " << jsonString(output) << "}"
            << (i + 1 < functions.size() ? "," : "") << "\n";
    }
    out << "]}\n";
    return out.str();
}

// The few letters the pictures' labels need, 5 x 7 pixels each, row after row.
const std::map<char, const char*>& labelFont() {
    // Each glyph is one string of 35 characters, and label() finds the row and column from the
    // position alone, so a new glyph must have exactly that length. A new label text needs an
    // entry for each of its letters, since label() looks them up with at(), which throws for one
    // that is missing.
    static const std::map<char, const char*> font = {
        {'e', "...........###.#...#######.....###."}, {'x', "..........#...#.#.#...#...#.#.#...#"},
        {'p', ".....####.#...##...#####.#....#...."}, {'c', "...........#####....#....#.....####"},
        {'t', ".#....#...####..#....#....#..#..##."}, {'d', "....#....#.#####...##...##...#.####"},
        {'y', ".....#...##...##...#.####....#.###."}, {'o', "...........###.#...##...##...#.###."},
        {'u', "..........#...##...##...##..##.##.#"}, {'r', "..........#.##.##..##....#....#...."},
        {'s', "...........#####.....###.....#####."},
    };
    return font;
}

// Writes `text` (letters of labelFont()) into the picture at (x, y), each font pixel
// `scale` pixels wide.
void label(Image& picture, int x, int y, const std::string& text, int scale = 2) {
    for (char letter : text) {
        const std::string glyph = labelFont().at(letter);
        // Position i is column i % 5 and row i / 5. At scale 2, position 17 is column 2, row 3,
        // and fills the 2 x 2 block that starts at x + 4, y + 6.
        for (int i = 0; i < int(glyph.size()); ++i)
            if (glyph[size_t(i)] == '#')
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        picture.set(x + (i % 5) * scale + dx, y + (i / 5) * scale + dy,
                                    Pixel{255, 255, 255});
        // Five columns of the letter and one empty column between letters: 12 pixels at scale 2,
        // so "expected" takes 96 pixels.
        x += 6 * scale;
    }
}

// The expected and the seen window side by side, with a grey gap between them and a
// label above each: "expected" and "yours".
void writePicture(const std::string& path, const Image& expected, const Image& seen) {
    // The band is the strip above both windows that holds the labels: letters 14 pixels high,
    // placed 4 down, end well within its 24. The two images may differ in size, so the canvas
    // takes the sum of the widths and the larger height, and what the smaller one leaves free
    // stays grey.
    const int gap = 8, band = 24;
    Image both(expected.width + gap + seen.width, band + std::max(expected.height, seen.height),
               Pixel{64, 64, 64});
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            both.set(x, band + y, expected.at(x, y));
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x)
            both.set(expected.width + gap + x, band + y, seen.at(x, y));
    label(both, 4, 4, "expected");
    label(both, expected.width + gap + 4, 4, "yours");
    both.writePng(path);
}

void report(const Options& o, const std::string& name, bool built,
            const std::vector<CaseResult>& cases, double totalSeconds) {
    std::vector<FunctionResult> functions = functionResults(cases);
    // A program that does not build has no function that could be judged.
    if (!built)
        for (FunctionResult& f : functions)
            f.status = "does not build";
    const Totals t = totalsOf(cases, functions);
    if (built && o.stopped.empty()) {
        std::cout << "\n"
                  << pad("function", 12) << pad("status", 13) << pad("points", 8) << "\n"
                  << std::string(11, '-') << " " << std::string(12, '-') << " "
                  << std::string(7, '-') << "\n";
        for (const FunctionResult& f : functions)
            std::cout << pad(functionName(f.function), 12) << pad(f.status, 13)
                      << std::to_string(f.points) + "/" + std::to_string(f.maxPoints) << "\n";
        // A function not started, or not checked at all, is one line, not a list of cases.
        std::map<CameraFunction, std::string> statusOf;
        std::string notStarted, notChecked;
        for (const FunctionResult& f : functions) {
            statusOf[f.function] = f.status;
            std::string& list = f.status == "not started"   ? notStarted
                                : f.status == "not checked" ? notChecked
                                                            : statusOf[f.function];
            if (&list != &statusOf[f.function])
                list += (list.empty() ? "" : ", ") + functionName(f.function);
        }
        if (!notStarted.empty())
            std::cout << "\n"
                      << wrap("Not started: " + notStarted + " (" + NotStartedWords + ").", 0);
        if (!notChecked.empty())
            std::cout << "\n"
                      << wrap("Not checked: " + notChecked +
                                  " (the program stopped at start-up, before any of them ran).",
                              0);
        // The cases of the functions judged: those that fail, then those undecided.
        int judged = 0, passed = 0;
        const auto list = [&](bool undecided, const char* header) {
            for (const CaseResult& c : cases) {
                const std::string& status = statusOf[c.cameraCase->function];
                if (status == "not started" || status == "not checked" || c.pass ||
                    c.undecided != undecided)
                    continue;
                std::cout << header << "\n"
                          << functionName(c.cameraCase->function) << ": " << c.cameraCase->name
                          << "\n"
                          << wrap("expected " + c.expected, 4) << wrap("seen " + c.seen, 4);
                header = "";
            }
        };
        for (const CaseResult& c : cases) {
            const std::string& status = statusOf[c.cameraCase->function];
            if (status != "not started" && status != "not checked") {
                ++judged;
                passed += c.pass ? 1 : 0;
            }
        }
        list(false, "\nFailing cases:\n");
        list(true, "\nUndecided cases (another function's step went wrong first; no point):\n");
        std::cout << "\n";
        if (judged > 0)
            std::cout << passed << " of " << judged << " cases pass; ";
        std::cout << t.points << " of " << t.maxPoints << " points (" << seconds(totalSeconds)
                  << " s).\n";
        if (t.passed == int(cases.size()))
            std::cout << "Every camera case passes: the exercise is complete.\n";
    }
    if (!o.json.empty())
        writeFile(o.json, json(name, built, o.stopped, o.seed, cases, functions, totalSeconds));
    if (!o.resultsFile.empty())
        writeFile(o.resultsFile, autograderResults(built, o.stopped, cases, functions));
    if (!o.junit.empty())
        writeFile(o.junit, junit(name, cases, functions, totalSeconds));
}

// The name a student knows: the probe build is the program with a reporter added.
std::string shownName(std::string program) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps round to 0, so the whole name is
    // kept. "build/tarnik_start_probe" becomes "tarnik_start_probe" here and "tarnik_start" below.
    program = program.substr(program.find_last_of('/') + 1);
    const std::string suffix = "_probe";
    // Strictly longer, so that a program called just "_probe" keeps its name instead of ending up
    // with an empty one. It also keeps the subtraction in the next line from going below zero.
    if (program.size() > suffix.size() &&
        program.compare(program.size() - suffix.size(), suffix.size(), suffix) == 0)
        program.erase(program.size() - suffix.size());
    return program;
}

// A uid for --sandbox-user: a whole number from 1 (not root) to 4294967294 (not -1, which
// the kernel takes for "unchanged").
std::optional<uid_t> readUser(const std::string& text) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long uid = std::stoull(text);
    if (uid < 1 || uid > 4294967294ULL)
        return std::nullopt;
    return uid_t(uid);
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool value = i + 1 < argc;
        if (a == "--not-built")
            o.notBuilt = true;
        else if (a == "--verify")
            o.verify = true;
        else if (a == "--quiet")
            o.quiet = true;
        else if (a == "--sandbox")
            o.sandbox = true;
        else if (a == "--probe" && value)
            o.probe = argv[++i];
        else if (a == "--name" && value)
            o.name = argv[++i];
        else if (a == "--recorded" && value)
            o.recorded = argv[++i];
        else if (a == "--json" && value)
            o.json = argv[++i];
        else if (a == "--junit" && value)
            o.junit = argv[++i];
        else if (a == "--pictures" && value)
            o.pictures = argv[++i];
        else if (a == "--results-file" && value)
            o.resultsFile = argv[++i];
        else if (a == "--seed" && value) {
            o.seed = readSeed(argv[++i]);
            if (!o.seed)
                return false;
        } else if (a == "--stopped" && value)
            o.stopped = argv[++i];
        else if (a == "--budget" && value) {
            const std::optional<uint32_t> seconds = readSeed(argv[++i]);
            if (!seconds || *seconds == 0 || *seconds > 86400)
                return false;
            o.budget = int(*seconds);
        } else if (a == "--sandbox-user" && value) {
            o.sandboxUser = readUser(argv[++i]);
            if (!o.sandboxUser)
                return false;
        } else if (a == "--record" && value)
            o.recordDir = argv[++i];
        else if (a == "--starter" && value)
            o.starter = argv[++i];
        else
            return false;
    }
    return o.recordDir.empty() == o.starter.empty() && (o.sandbox || !o.sandboxUser);
}

int check(const Options& o) {
    const auto began = std::chrono::steady_clock::now();
    const std::string name = o.name.empty() ? shownName(o.probe) : o.name;
    const Recording recording = readRecording(o.recorded, o.seed);
    const std::vector<CameraCase> cases = cameraCases(o.seed);
    std::vector<CaseResult> results;
    if (!o.pictures.empty())
        mkdir(o.pictures.c_str(), 0777);

    VirtualDisplay display;
    const ProbeSandbox sandbox =
        o.sandbox ? probeSandbox(display.number(), o.sandboxUser) : ProbeSandbox{};
    std::cout << "Checking the camera of " << name << ": " << cases.size()
              << (o.seed ? " cases of seed " + std::to_string(*o.seed) : " cases")
              << ", each a fresh start of the program" << std::endl;
    const ProbeClock::time_point deadline = o.budget > 0
                                                ? ProbeClock::now() + std::chrono::seconds(o.budget)
                                                : ProbeClock::time_point::max();
    // Cases share starts of the program where they can (CaseRun.h).
    ProbeRuns runs(o.probe, o.sandbox ? &sandbox : nullptr, deadline);
    // A run that ends the check for every later case: out of time, or the X server held.
    ProbeRun lastRun;
    ProbeRun stoppedEarly;
    for (size_t i = 0; i < cases.size(); ++i) {
        const CameraCase& c = cases[i];
        const RecordedCase& r = recording.at(c.id);
        if (!o.quiet)
            std::cout << "["
                      << pad(std::to_string(i + 1) + "/" + std::to_string(cases.size()) + "]", 8)
                      << pad(functionName(c.function), 11) << c.name << " ... " << std::flush;
        // A program that stops before its main loop stops there whatever the case: the
        // case's start is set only at the main loop. It is run once, not once per case.
        const bool beforeMainLoop =
            stoppedEarly.trouble == ProbeRun::StartUp && stoppedEarly.stage < ProbeRun::MainLoop;
        const bool checkOver = lastRun.trouble == ProbeRun::Grabbed ||
                               lastRun.trouble == ProbeRun::OutOfTime ||
                               ProbeClock::now() >= deadline;
        ProbeRun run;
        if (beforeMainLoop) {
            run = stoppedEarly;
        } else if (checkOver) {
            run.trouble =
                lastRun.trouble == ProbeRun::Grabbed ? ProbeRun::Grabbed : ProbeRun::OutOfTime;
        } else {
            run = runCase(runs, c, r, !o.pictures.empty());
        }
        if (run.trouble == ProbeRun::OutOfTime)
            run.detail = std::to_string(o.budget) + " s";
        else if (checkOver)
            run.detail = "in an earlier case";
        stoppedEarly = run;
        if (!checkOver)
            lastRun = run;
        results.push_back(judge(c, r, run));
        const CaseResult& result = results.back();
        if (!o.quiet)
            std::cout << (result.pass && result.starterPasses
                              ? "pass (the untouched starter passes this too)"
                          : result.pass      ? "pass"
                          : result.undecided ? "undecided"
                                             : "FAIL")
                      << std::endl;
        if (!result.pass && result.havePicture) {
            try {
                const Image expected = Image::readPng(o.recorded + "/" + c.id + ".png");
                writePicture(o.pictures + "/" + c.id + ".png", expected, result.picture);
            } catch (const std::exception& e) {
                std::cerr << "check_exercise: no picture for " << c.id << ": " << e.what() << "\n";
            }
        }
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    report(o, name, true, results, total);
    if (!o.pictures.empty())
        std::cout << "Pictures of the failing cases (expected left, yours right): " << o.pictures
                  << "\n";
    for (const CaseResult& r : results)
        if (!r.pass)
            return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // These options count only as the sole argument. Beside others they reach parse(), which does
    // not know them and refuses the command line.
    const std::string only = argc == 2 ? argv[1] : "";
    if (only == "--version") {
        std::cout << "check_exercise (Tarnik) " << TARNIK_VERSION << "\n";
        return 0;
    }
    if (only == "--help" || only == "-h") {
        std::cout << Usage;
        return 0;
    }
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << Usage;
        return 2;
    }
    try {
        // The modes are tried in a fixed order, recording first and the ordinary check last, so
        // when several are given the first one here wins.
        if (!o.recordDir.empty()) {
            // Not used by name, but it must exist until record() has returned, as that runs the
            // two programs.
            VirtualDisplay display;
            record(o.recordDir, o.probe, o.starter, o.seed);
            return 0;
        }
        if (o.verify) {
            const Recording r = readRecording(o.recorded, o.seed);
            std::cout << "The recorded results in " << o.recorded << " hold all " << r.size()
                      << " cases.\n";
            return 0;
        }
        if (!o.stopped.empty()) {
            // No program is started: each case gets a result carrying the reason, so the reports
            // have the same functions and cases as after a real check. The time is therefore 0,
            // and `built` is true because the program did get as far as running.
            const std::vector<CameraCase> cases = cameraCases(o.seed);
            std::vector<CaseResult> results;
            for (const CameraCase& c : cases)
                results.push_back(stoppedChecker(c, o.stopped));
            report(o, o.name.empty() ? shownName(o.probe) : o.name, true, results, 0);
            return 4;
        }
        if (o.notBuilt) {
            const std::vector<CameraCase> cases = cameraCases(o.seed);
            std::vector<CaseResult> results;
            for (const CameraCase& c : cases)
                results.push_back(notBuilt(c));
            // Passing false for `built` makes the files say that the program does not build,
            // whatever status the functions get.
            report(o, o.name.empty() ? shownName(o.probe) : o.name, false, results, 0);
            return 3;
        }
        return check(o);
    } catch (const std::exception& e) {
        std::cerr << "check_exercise: " << e.what() << "\n";
        return 2;
    }
}
