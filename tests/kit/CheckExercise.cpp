// check_exercise: runs every camera case (tests/app/CameraCases.h) against the probe build
// of a program and prints one table of the five camera functions, the cases that pass and
// fail, and for a failing case what was expected and what was seen. scripts/check-exercise
// builds the programs and runs this; see there.
//
//     check_exercise [PROGRAM]      PROGRAM: tarnik_start_probe (default) or tarnik_probe
//
// It starts its own virtual X server. Exit status: 0 when every case passes, 1 when one
// fails, 2 when the check itself could not run.
//
// A function is "done" when all its cases pass. It is "missing" when none of its cases
// shows it at work: every case failed, or passed only because nothing changed at all (an
// empty keySpecial passes "Page Down", which must change nothing, and an empty calcUVN
// passes "r" when nothing else has moved the camera either). Otherwise it is "not done".
#include "CameraCases.h"
#include "ProbeRunner.h"
#include "VirtualDisplay.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int CaseWidth = 56;     // the widest case name, and some room
const int FunctionWidth = 12;
const int StatusWidth = 10;
const int LineWidth = 100;    // sentences are wrapped to this width

struct Outcome {
    const CameraCase* cameraCase;
    CheckResult result;
    bool showsWork;  // passed, and the camera or the view changed (or it checks start-up)
};

bool sameState(const CameraState& a, const CameraState& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            if (a.viewRotation[i][j] != b.viewRotation[i][j])
                return false;
            if (a.haveViewUpload && b.haveViewUpload && a.viewUpload[i][j] != b.viewUpload[i][j])
                return false;
        }
    return a.eye.x == b.eye.x && a.eye.y == b.eye.y && a.eye.z == b.eye.z;
}

// Like runCase, but also tells whether anything changed during the run.
Outcome runOne(const CameraCase& c, const std::string& program)
{
    const CameraRunner runner = c.function == CameraFunction::display ? tracedProbeRunner : probeRunner;
    const CameraRun run = runner(program, c.actions);
    if (!run.error.empty())
        return {&c, {false, "the program could not be run through the case: " + run.error}, false};
    if (run.states.size() != c.actions.size() + 1)
        return {&c, {false, "the program reported " + std::to_string(run.states.size()) + " states for " +
                                std::to_string(c.actions.size()) + " actions"},
                false};
    const CheckResult result = c.check(run.states);
    bool changed = c.actions.empty();
    for (const CameraState& s : run.states)
        changed = changed || !sameState(s, run.states.front());
    return {&c, result, result.pass && changed};
}

std::string pad(const std::string& text, int width)
{
    return text.size() >= size_t(width) ? text + " " : text + std::string(width - text.size(), ' ');
}

// Word-wraps text to LineWidth, every line indented by `indent` spaces.
std::string wrap(const std::string& text, int indent)
{
    std::istringstream words(text);
    std::string out, line, word;
    while (words >> word) {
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

std::string statusOf(const std::vector<Outcome>& outcomes, CameraFunction f)
{
    bool all = true, some = false;
    for (const Outcome& o : outcomes)
        if (o.cameraCase->function == f) {
            all = all && o.result.pass;
            some = some || o.showsWork;
        }
    return all ? "done" : some ? "not done" : "missing";
}

// The name a student knows: the probe build is the program with a reporter added.
std::string shownName(std::string program)
{
    const std::string suffix = "_probe";
    if (program.size() > suffix.size() && program.compare(program.size() - suffix.size(), suffix.size(), suffix) == 0)
        program.erase(program.size() - suffix.size());
    return program;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && std::string(argv[1]).compare(0, 1, "-") == 0)) {
        std::cerr << "usage: check_exercise [tarnik_start_probe | tarnik_probe]\n";
        return 2;
    }
    const std::string program = argc == 2 ? argv[1] : "tarnik_start_probe";
    const std::vector<CameraCase>& cases = cameraCases();

    std::vector<Outcome> outcomes;
    try {
        VirtualDisplay display;
        std::cout << "Checking the camera of " << shownName(program) << ": " << cases.size()
                  << " cases, each a fresh start of the program" << std::endl;
        for (const CameraCase& c : cases)
            outcomes.push_back(runOne(c, program));
    } catch (const std::exception& e) {
        std::cerr << "check_exercise: " << e.what() << "\n";
        return 2;
    }

    // The table: the function and its status on the first row of its cases.
    const std::string rule = std::string(FunctionWidth - 1, '-') + " " + std::string(StatusWidth - 1, '-') + " " +
                             std::string(6, '-') + " " + std::string(CaseWidth, '-');
    std::cout << "\n"
              << pad("function", FunctionWidth) << pad("status", StatusWidth) << pad("result", 7) << "case\n"
              << rule << "\n";
    int passed = 0, done = 0, functions = 0;
    std::string doneNames;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& o = outcomes[i];
        const CameraFunction f = o.cameraCase->function;
        const bool first = i == 0 || outcomes[i - 1].cameraCase->function != f;
        if (first && i > 0)
            std::cout << "\n";
        if (first) {
            const std::string status = statusOf(outcomes, f);
            ++functions;
            if (status == "done") {
                ++done;
                doneNames += (doneNames.empty() ? "" : ", ") + functionName(f);
            }
            std::cout << pad(functionName(f), FunctionWidth) << pad(status, StatusWidth);
        } else {
            std::cout << std::string(FunctionWidth + StatusWidth, ' ');
        }
        std::cout << pad(o.result.pass ? "pass" : "FAIL", 7) << o.cameraCase->name << "\n";
        if (o.result.pass)
            ++passed;
        else
            std::cout << wrap(o.result.sentence, FunctionWidth + StatusWidth + 7);
    }
    std::cout << rule << "\n"
              << passed << " of " << outcomes.size() << " cases pass; " << done << " of " << functions
              << " functions done" << (doneNames.empty() ? "" : " (" + doneNames + ")") << ".\n";
    if (passed == int(outcomes.size()))
        std::cout << "Every camera case passes: the exercise is complete.\n";
    return passed == int(outcomes.size()) ? 0 : 1;
}
