// check_exercise: runs the camera cases (Cases.h) against the probe build of a program and
// judges each of the five camera functions against the recorded results of the full
// program (Recording.h). scripts/check-exercise builds the programs and runs this.
//
//     check_exercise [--probe PROGRAM] [--name NAME] [--recorded DIR] [--seed N]
//                    [--json FILE] [--junit FILE] [--results-file FILE] [--pictures DIR]
//                    [--quiet] [--sandbox [--sandbox-user UID]] [--budget SECONDS]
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
//
// The checker's parts, in this folder: Options (the command line), RunCases (the run loop),
// ConsoleReport (what the console shows), ResultFiles (one writer per file format:
// JsonResult, JunitResult, AutograderResults) and Pictures with its LabelFont (the outside
// view in them drawn by tarnik_outside_picture, kit/outside/); Outcome is
// what a check found, from which the report and every file are written.
#include "Cases.h"
#include "ConsoleReport.h"
#include "Judge.h"
#include "Options.h"
#include "Outcome.h"
#include "Pictures.h"
#include "Recording.h"
#include "ResultFiles.h"
#include "RunCases.h"
#include "VirtualDisplay.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef TARNIK_VERSION
#error "TARNIK_VERSION must give the project's version (kit/CMakeLists.txt sets it)"
#endif

namespace {

// Tells what the check found: on the console, for a check that ran, and in each result
// file asked for.
void report(const Options& o, bool built, std::vector<CaseResult> cases, double seconds) {
    CheckOutcome outcome;
    outcome.name = shownName(o);
    outcome.built = built;
    outcome.stopped = o.stopped;
    outcome.seed = o.seed;
    outcome.functions = functionResults(cases);
    // A program that does not build has no function that could be judged.
    if (!built)
        for (FunctionResult& f : outcome.functions)
            f.status = FunctionStatus::DoesNotBuild;
    outcome.cases = std::move(cases);
    outcome.seconds = seconds;
    if (built && o.stopped.empty())
        printReport(outcome);
    writeResultFiles(o, outcome);
}

int check(const Options& o) {
    const auto began = std::chrono::steady_clock::now();
    const Recording recording = readRecording(o.recorded, o.seed);
    const std::vector<CameraCase> cases = cameraCases(o.seed);
    if (!o.pictures.empty())
        mkdir(o.pictures.c_str(), 0777);
    std::vector<CaseResult> results = runCases(o, shownName(o), cases, recording);
    // Within the budget, as the cases are.
    if (!o.pictures.empty())
        addOutsideViews(o.pictures, results, recording,
                        o.budget > 0 ? began + std::chrono::seconds(o.budget)
                                     : std::chrono::steady_clock::time_point::max());
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const bool allPass =
        std::all_of(results.begin(), results.end(), [](const CaseResult& r) { return r.pass; });
    report(o, true, std::move(results), total);
    if (!o.pictures.empty())
        std::cout << "Pictures of the failing cases (expected left, yours right, below both seen "
                     "from outside): "
                  << o.pictures << "\n";
    return allPass ? 0 : 1;
}

// A check whose cases were never run, because the program does not build or because the
// submission stopped the checker: each case's result says which, and the check ends with
// `status`.
int reportNotRun(const Options& o, bool built,
                 const std::function<CaseResult(const CameraCase&)>& resultOf, int status) {
    const std::vector<CameraCase> cases = cameraCases(o.seed);
    std::vector<CaseResult> results;
    for (const CameraCase& c : cases)
        results.push_back(resultOf(c));
    report(o, built, std::move(results), 0);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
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
    if (!parseOptions(argc, argv, o)) {
        std::cerr << Usage;
        return 2;
    }
    try {
        if (!o.recordDir.empty()) {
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
        if (!o.stopped.empty())
            return reportNotRun(
                o, true, [&](const CameraCase& c) { return stoppedChecker(c, o.stopped); }, 4);
        if (o.notBuilt)
            return reportNotRun(o, false, notBuilt, 3);
        return check(o);
    } catch (const std::exception& e) {
        std::cerr << "check_exercise: " << e.what() << "\n";
        return 2;
    }
}
