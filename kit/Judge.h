// Judge: a case's run against its recorded results, and each function's status.
//
// A case passes when every state of the run matches the recorded one of the full
// program. A function is
//   - "done" when all its cases pass,
//   - "not started" when in every case it behaves exactly as the starter's empty body
//     (every state matches the starter's recorded one), and
//   - "not checked" when no case of it could run, because the program stopped at start-up
//     before anything of it ran (in init, or in init's call of calcUVN, which is blamed on
//     calcUVN alone);
//   - "wrong" otherwise: written, but some case fails.
// Each case is one point; a function that is not started has none.
#pragma once

#include "Cases.h"
#include "ProbeRun.h"
#include "Recording.h"

#include <string>
#include <vector>

struct CaseResult {
    const CameraCase* cameraCase = nullptr;
    bool pass = false;
    bool likeStarter = false;  // every state as the starter's
    bool notRun = false;       // start-up stopped before the function's own code could run
    std::string expected;      // in words
    std::string seen;          // in words
    // The untouched starter passes this case too (a key the camera ignores, say), so its
    // pass says nothing of the function; shown beside the pass.
    bool starterPasses = false;
    double seconds = 0;
    bool havePicture = false;
    Image picture;  // the window at the end of the run, when asked for
};

CaseResult judge(const CameraCase& c, const RecordedCase& recorded, const ProbeRun& run);

// A case that could not be run because the program does not build.
CaseResult notBuilt(const CameraCase& c);
// The result of a case that was never run because the submission stopped the checker
// itself (`why` says how): not checked, no points.
CaseResult stoppedChecker(const CameraCase& c, const std::string& why);

struct FunctionResult {
    CameraFunction function;
    std::string status;  // "done", "wrong", "not started" or "not checked"
    int points = 0;
    int maxPoints = 0;
};

std::vector<FunctionResult> functionResults(const std::vector<CaseResult>& cases);
