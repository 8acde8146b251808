/*
 * Takes the cases in order, gets a ProbeRun for each, by running the program or by standing in an
 * earlier outcome, and has it judged, so that there is one result per case. Two runs carry over
 * from case to case: one tells that the program stops before its main loop, the other that the
 * check is over. A failing case that has a picture gets it written before the next case starts.
 */
#include "RunCases.h"

#include "CaseRun.h"
#include "ConsoleReport.h"
#include "Pictures.h"
#include "ProbeRun.h"
#include "VirtualDisplay.h"

#include <chrono>
#include <iostream>

std::vector<CaseResult> runCases(const Options& o, const std::string& name,
                                 const std::vector<CameraCase>& cases, const Recording& recording) {
    std::vector<CaseResult> results;

    // Declared before the sandbox, which needs its display number, and before the runs, which are
    // given a pointer to the sandbox: destruction goes the other way round.
    VirtualDisplay display;
    const ProbeSandbox sandbox =
        o.sandbox ? probeSandbox(display.number(), o.sandboxUser) : ProbeSandbox{};
    std::cout << "Checking the camera of " << name << ": " << cases.size()
              << (o.seed ? " cases of seed " + std::to_string(*o.seed) : " cases")
              << ", several to a start of the program while they pass" << std::endl;
    // Without a budget the deadline is the clock's largest time, which is never reached.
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
        // After a grab in case 3 of 10, lastRun keeps that trouble, so cases 4 to 10 are not run.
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
        // A case that ran out of time and one not started for lack of it both report the budget;
        // after a grab, only the later cases point back to an earlier one.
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
            // A picture that cannot be read or written costs only itself: the result is already
            // stored and the loop goes on.
            try {
                const Image expected = Image::readPng(o.recorded + "/" + c.id + ".png");
                writePicture(o.pictures + "/" + c.id + ".png", expected, result.picture);
            } catch (const std::exception& e) {
                std::cerr << "check_exercise: no picture for " << c.id << ": " << e.what() << "\n";
            }
        }
    }
    return results;
}
