#include "Judge.h"

#include "Process.h"

#include <algorithm>
#include <cmath>

namespace {

// What stopped start-up, from the last stage the probe reported (ProbeRun.h).
std::string startUpWords(const CameraCase& c, const ProbeRun& run) {
    const bool ended = run.status >= 0;
    const std::string how = ended
                                ? "ended the program (" + Process::describeStatus(run.status) + ")"
                                : "never returned";
    switch (run.stage) {
        case ProbeRun::NotStarted:
            return ended ? "the program ended before it opened its window (" +
                               Process::describeStatus(run.status) + ")"
                         : "the program opened no window";
        case ProbeRun::Started:
            return "calcUVN, called by init at start-up, " + how;
        case ProbeRun::SetUp:
            return "init, after its call of calcUVN, " + how;
        case ProbeRun::MainLoop:
            if (c.start.find("calcUVN") != std::string::npos)
                return "this case's call of calcUVN, or display at the first frame, " + how;
            return "display, at the first frame, " + how;
        case ProbeRun::Drawn:
            break;
    }
    return "the program stopped before the case began";
}

// The camera display() left, as a state of its own.
CameraState leftByDisplay(const CameraState& s) {
    CameraState after = s;
    after.eye = s.eyeAfter;
    after.rotation = s.rotationAfter;
    return after;
}

// Whether display() left the camera as it found it (true when that is not known).
bool displayKeptCamera(const CameraState& s, const Tolerance& tolerance) {
    return !s.haveAfter || sameCamera(s, leftByDisplay(s), tolerance);
}

// A step of a run against a recorded one: the camera the frame began with and, in a case
// of display, the view matrix and a camera display() left as it found it.
bool sameStep(const CameraCase& c, const CameraState& seen, const CameraState& recorded) {
    return sameCamera(seen, recorded, c.tolerance) &&
           (!c.view ||
            (sameView(seen, recorded, c.tolerance) && displayKeptCamera(seen, c.tolerance)));
}

// When the step happened, for messages.
std::string when(const CameraCase& c, size_t step) {
    if (step == 0)
        return c.function == CameraFunction::calcUVN && !c.start.empty() ? ""
                                                                         : "at the first frame";
    return c.actions.size() == 1
               ? "after " + c.actions[0].describe()
               : "after " + c.actions[step - 1].describe() + " (step " + std::to_string(step) +
                     " of " + std::to_string(c.actions.size()) + ")";
}

std::string prefixed(const std::string& when, const std::string& words) {
    return when.empty() ? words : when + ", " + words;
}

// The expected behaviour of a step in words, with the recorded numbers where the words
// alone do not say them.
std::string expectedWords(const CameraCase& c, const RecordedCase& r, size_t step) {
    std::string words = step < c.expected.size() && !c.expected[step].empty() ? c.expected[step]
                        : step == 0 ? "the camera the check set for the case to start from"
                                    : "the camera to stay as it was";
    if (c.function == CameraFunction::calcUVN)
        words +=
            ": " + describeRows(r.expected[step]) +
            (step > 0 ? ", eye (" + num(r.expected[step].eye[0]) + ", " +
                            num(r.expected[step].eye[1]) + ", " + num(r.expected[step].eye[2]) + ")"
                      : "");
    if (c.view && r.expected[step].haveView)
        words += ", here " + matrixText(r.expected[step].view);
    return prefixed(when(c, step), words);
}

std::string seenWords(const CameraCase& c, const RecordedCase& r, const ProbeRun& run,
                      size_t step) {
    const CameraState& seen = run.states[step];
    if (c.view && !sameView(seen, r.expected[step], c.tolerance))
        return describeView(seen, r.expected[step], r.starter[step], c.tolerance);
    if (c.view && !displayKeptCamera(seen, c.tolerance))
        return "display changed the camera it draws with: " +
               describeChange(seen, leftByDisplay(seen)) +
               " (display only reads eye and viewRotation; the keys and the mouse change them)";
    if (c.function == CameraFunction::calcUVN) {
        const std::string fault = rotationFault(seen);
        std::string words = "rows " + describeRows(seen);
        if (step > 0)
            words += ", eye (" + num(seen.eye[0]) + ", " + num(seen.eye[1]) + ", " +
                     num(seen.eye[2]) + ")";
        if (!fault.empty())
            words += ": " + fault;
        else if (sameCamera(seen, r.starter[step], c.tolerance))
            words += ": viewRotation as it was before the call, as in the starter";
        return words;
    }
    // At the first frame: how the camera differs from the start; later, a change against
    // the camera the step started from.
    if (step == 0)
        return "a camera that differs from that start by " + describeChange(r.expected[0], seen);
    return describeChange(run.states[step - 1], seen);
}

std::string troubleWords(const CameraCase& c, const ProbeRun& run) {
    const std::string during = run.action >= 0 ? c.actions[size_t(run.action)].describe() : "";
    switch (run.trouble) {
        case ProbeRun::StartUp:
            return startUpWords(c, run);
        case ProbeRun::Ended:
            return "the program ended while it handled " + during + " (" +
                   Process::describeStatus(run.status) + ")";
        case ProbeRun::Hangs:
            return "the program stopped responding after " + during +
                   ": it drew no frame for it, nor for the f key afterwards";
        case ProbeRun::Unreadable:
            return "the check could not read the program's camera (" + run.detail + ")";
        case ProbeRun::NoRedisplay:
        case ProbeRun::None:
            break;
    }
    return "";
}

}  // namespace

CaseResult judge(const CameraCase& c, const RecordedCase& r, const ProbeRun& run) {
    CaseResult result;
    result.cameraCase = &c;
    result.seconds = run.seconds;
    result.havePicture = run.havePicture;
    result.picture = run.picture;
    const size_t steps = c.actions.size() + 1;
    result.starterPasses = true;
    for (size_t s = 0; s < steps; ++s)
        result.starterPasses = result.starterPasses && sameStep(c, r.starter[s], r.expected[s]);

    if (run.trouble == ProbeRun::None && run.states.size() == steps) {
        size_t first = steps;  // the first step that differs from the full program's
        for (size_t s = 0; s < steps && first == steps; ++s)
            if (!sameStep(c, run.states[s], r.expected[s]))
                first = s;
        // As the starter up to there: the function does nothing yet.
        bool starter = true;
        for (size_t s = 0; s <= std::min(first, steps - 1); ++s)
            starter = starter && sameStep(c, run.states[s], r.starter[s]);
        // In a mixed case, a camera gone wrong in another function's step is that
        // function's mistake; this case then cannot tell anything of its own.
        const bool undecided = first < steps && first > 0 && c.actionBy(first - 1) != c.function &&
                               !sameCamera(run.states[first], r.expected[first], c.tolerance);
        result.pass = first == steps || undecided;
        result.likeStarter = starter;
        const size_t shown = first == steps || undecided ? steps - 1 : first;
        result.expected = expectedWords(c, r, shown);
        result.seen = prefixed(when(c, shown), seenWords(c, r, run, shown));
        if (undecided)
            result.seen = "not decided: " + c.actions[first - 1].describe() + ", which " +
                          functionName(c.actionBy(first - 1)) +
                          " handles, did not do what it should";
        return result;
    }

    // In a mixed case, trouble in another function's step is that function's.
    if (run.trouble != ProbeRun::StartUp && run.trouble != ProbeRun::Unreadable &&
        run.action >= 0 && c.actionBy(size_t(run.action)) != c.function) {
        const CameraAction& action = c.actions[size_t(run.action)];
        result.pass = true;
        result.expected = expectedWords(c, r, steps - 1);
        result.seen = "not decided: " + action.describe() + ", which " +
                      functionName(c.actionBy(size_t(run.action))) + " handles, did not complete";
        return result;
    }

    // Start-up stopped before the case's start was set: no function but calcUVN, if
    // init's call of it is where it stopped, has had a chance to run.
    result.notRun = run.trouble == ProbeRun::StartUp && run.stage < ProbeRun::MainLoop &&
                    !(run.stage == ProbeRun::Started && c.function == CameraFunction::calcUVN);
    const size_t failed = size_t(run.action + 1);  // the step that did not complete
    result.expected = expectedWords(c, r, std::min(failed, steps - 1));
    if (run.trouble == ProbeRun::NoRedisplay) {
        const CameraAction& action = c.actions[size_t(run.action)];
        result.seen =
            action.describe() + " does not request a redisplay: no frame was drawn after it";
        // The camera it left, seen at the frame the f key drew, if one press was all it took.
        if (action.kind == CameraAction::Key && action.times == 1 &&
            run.states.size() == failed + 1) {
            const bool right = sameStep(c, run.states[failed], r.expected[failed]);
            result.seen += right ? "; the camera itself changed as expected"
                                 : "; the camera it left: " + seenWords(c, r, run, failed);
        }
        return result;
    }
    result.seen = troubleWords(c, run);
    return result;
}

CaseResult notBuilt(const CameraCase& c) {
    CaseResult result;
    result.cameraCase = &c;
    result.expected = "the program to build";
    result.seen = "the program does not build";
    return result;
}

CaseResult stoppedChecker(const CameraCase& c, const std::string& why) {
    CaseResult result;
    result.cameraCase = &c;
    result.notRun = true;
    result.expected = "the check to run";
    result.seen = "the submission stopped the checker: " + why;
    return result;
}

std::vector<FunctionResult> functionResults(const std::vector<CaseResult>& cases) {
    std::vector<FunctionResult> results;
    for (CameraFunction f : cameraFunctions()) {
        FunctionResult r;
        r.function = f;
        bool all = true, starter = true, notRun = true;
        for (const CaseResult& c : cases)
            if (c.cameraCase->function == f) {
                ++r.maxPoints;
                r.points += c.pass ? 1 : 0;
                all = all && c.pass;
                starter = starter && c.likeStarter;
                notRun = notRun && c.notRun;
            }
        r.status = all ? "done" : notRun ? "not checked" : starter ? "not started" : "wrong";
        if (r.status != "done" && r.status != "wrong")
            r.points = 0;
        results.push_back(r);
    }
    return results;
}
