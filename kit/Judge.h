// Judge: a case's run against its recorded results, and each function's status.
//
// A case passes when every state of the run matches the recorded one of the full
// program. In a mixed case each step is judged as its function's (Cases.h): when another
// function's step goes wrong first (a wrong camera, an end, a hang, no redraw) while some
// of the case's own part is still to come, the case is undecided, and earns no point;
// when the case's own step goes wrong first, it fails. A function is
//   - "done" when none of its cases fails (each passes, or is undecided) and it passes
//     some case that the untouched starter does not;
//   - "not checked" when no case of it could run, because the program stopped at start-up
//     before anything of it ran (in init, or in init's call of calcUVN, which is blamed on
//     calcUVN alone);
//   - "not started" when it passes no case that the starter does not pass too (Page Down,
//     which only redraws, say), while its cases behave as the starter's or pass or none
//     fails: nothing it does earns anything yet;
//   - "wrong" otherwise: written, but some case fails.
// Each case passed is one point for a function that is done or wrong; one that is not
// started or not checked has none.
#pragma once

#include "Cases.h"
#include "ProbeRun.h"
#include "Recording.h"

#include <string>
#include <vector>

struct CaseResult {
    const CameraCase* cameraCase = nullptr;
    bool pass = false;
    bool undecided = false;      // another function's step went wrong first: no point
    bool likeStarter = false;    // every state judged as the starter's
    bool starterPasses = false;  // the untouched starter passes the case too (recorded)
    bool notRun = false;         // start-up stopped before the function's own code could run
    std::string expected;        // in words
    std::string seen;            // in words
    double seconds = 0;
    bool havePicture = false;
    Image picture;  // the window at the end of the run, when asked for
    // The camera of the run's last frame, and the step it was reported at (0 the start),
    // when the run reported one: the camera the picture shows.
    bool haveLastCamera = false;
    CameraState lastCamera;
    size_t lastStep = 0;
};

CaseResult judge(const CameraCase& c, const RecordedCase& recorded, const ProbeRun& run);
// What went wrong in a run of the case, in words: the one text of each kind of trouble
// (ProbeRun::Trouble), for the results and for the recording's errors alike.
std::string troubleWords(const CameraCase& c, const ProbeRun& run);

// A case that could not be run because the program does not build.
CaseResult notBuilt(const CameraCase& c);
// The result of a case that was never run because the submission stopped the checker
// itself (`why` says how): not checked, no points.
CaseResult stoppedChecker(const CameraCase& c, const std::string& why);

// A function's status (above); a program that does not build has every function in the
// last.
enum class FunctionStatus { Done, Wrong, NotStarted, NotChecked, DoesNotBuild };

// The status in the words every report and result file writes: "done", "wrong",
// "not started", "not checked", "does not build".
const char* statusWords(FunctionStatus status);

// Whether the function's cases were judged and earn their points: done or wrong.
inline bool judged(FunctionStatus status) {
    return status == FunctionStatus::Done || status == FunctionStatus::Wrong;
}

struct FunctionResult {
    CameraFunction function;
    FunctionStatus status = FunctionStatus::NotStarted;
    int points = 0;
    int maxPoints = 0;
};

std::vector<FunctionResult> functionResults(const std::vector<CaseResult>& cases);
