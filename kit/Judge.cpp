#include "Judge.h"

#include "Process.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// What stopped start-up, from the last stage the probe reported (ProbeRun.h). The stages
// come from the points of start-up the application names (observeStartUp, App.h), not from
// the order init() calls its parts in: Started lasts to the end of init's call of calcUVN,
// SetUp is the rest of init.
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

}  // namespace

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
        case ProbeRun::Slow:
            return "the program took longer than " + num(StepTimeout) + " s over " + during +
                   "; it was stopped";
        case ProbeRun::Grabbed:
            // run.detail names the earlier case for the cases that were not run after it.
            if (!run.detail.empty())
                return "not run: the program held the X server to itself (XGrabServer) " +
                       run.detail;
            return "the program held the X server to itself (XGrabServer) " +
                   (run.action >= 0 ? "while it handled " + during : std::string("at start-up")) +
                   ", so that no one else could use it; it was stopped, and no later case was run";
        case ProbeRun::OutOfTime:
            return "not run to its end: the check's time (" + run.detail + ") ran out";
        case ProbeRun::NoRedisplay:
            return during + " does not request a redisplay: no frame was drawn after it";
        case ProbeRun::None:
            break;
    }
    return "";
}

namespace {

// What went wrong in the action the run's trouble came in, after the action's words.
std::string stepTroubleWords(const CameraCase& c, const ProbeRun& run) {
    switch (run.trouble) {
        case ProbeRun::Ended:
            return "ended the program (" + Process::describeStatus(run.status) + ")";
        case ProbeRun::Hangs:
            return "never returned: the program stopped responding";
        case ProbeRun::NoRedisplay:
            return "drew no frame: it requested no redisplay";
        default:
            return "did not complete: " + troubleWords(c, run);
    }
}

// Whether the recorded starter passes the case: every state as the full program's.
bool starterPasses(const CameraCase& c, const RecordedCase& r) {
    for (size_t s = 0; s < c.actions.size() + 1; ++s)
        if (!sameStep(c, r.starter[s], r.expected[s]))
            return false;
    return true;
}

// Whether the run's states 0 to `last` are the starter's.
bool asStarter(const CameraCase& c, const RecordedCase& r, const ProbeRun& run, size_t last) {
    for (size_t s = 0; s <= last && s < run.states.size(); ++s)
        if (!sameStep(c, run.states[s], r.starter[s]))
            return false;
    return true;
}

// Whether anything of the case's own function comes at or after step `step`: a later action
// of its own, or, in a case of display, the frame of that step itself.
bool ownPartFrom(const CameraCase& c, size_t step) {
    if (c.view)
        return true;
    for (size_t action = step; action < c.actions.size(); ++action)
        if (c.actionBy(action) == c.function)
            return true;
    return false;
}

// A case that passed, its states 0 to `last` all right: the words of the last.
void passed(CaseResult& result, const CameraCase& c, const RecordedCase& r, const ProbeRun& run,
            size_t last) {
    result.pass = true;
    result.likeStarter = asStarter(c, r, run, last);
    result.expected = expectedWords(c, r, last);
    result.seen = prefixed(when(c, last), seenWords(c, r, run, last));
}

// Another function's step, action `action`, went wrong (`what`) before the case's own
// function had done all of its part: the case cannot tell whether it would have.
void undecided(CaseResult& result, const CameraCase& c, const RecordedCase& r, size_t action,
               const std::string& what) {
    result.undecided = true;
    result.expected = expectedWords(c, r, action + 1);
    std::string step = c.actions[action].describe();
    if (c.actions.size() > 1)
        step += " (step " + std::to_string(action + 1) + " of " + std::to_string(c.actions.size()) +
                ")";
    result.seen = "undecided: a step of " + functionName(c.actionBy(action)) +
                  " went wrong before " + functionName(c.function) +
                  "'s part of the case was done: " + step + " " + what + "; no point for " +
                  functionName(c.function) + " from this case";
}

// Start-up stopped before the case's start was set: no function but calcUVN, if init's
// call of it is where it stopped, has had a chance to run. A camera the check cannot read
// tells nothing of any step.
void startUpStopped(CaseResult& result, const CameraCase& c, const RecordedCase& r,
                    const ProbeRun& run) {
    result.notRun = run.trouble == ProbeRun::StartUp && run.stage < ProbeRun::MainLoop &&
                    !(run.stage == ProbeRun::Started && c.function == CameraFunction::calcUVN);
    result.expected = expectedWords(c, r, std::min(size_t(run.action + 1), c.actions.size()));
    result.seen = troubleWords(c, run);
}

// What a result keeps of its run whatever the verdict: its time, the window at the end and
// the last camera seen.
CaseResult fromRun(const CameraCase& c, const ProbeRun& run) {
    CaseResult result;
    result.cameraCase = &c;
    result.seconds = run.seconds;
    result.havePicture = run.havePicture;
    result.picture = run.picture;
    if (!run.states.empty()) {
        result.haveLastCamera = true;
        result.lastCamera = run.states.back();
        result.lastStep = run.states.size() - 1;
    }
    return result;
}

}  // namespace

// The steps of a case are judged in order, each by whose it is: the camera after an action
// is that action's function's (`by`), and in a case of display the view of each frame, and
// the camera display() leaves, are display's. The first step that went wrong decides:
// the case's own function's → it fails; another function's, with some of the case's own
// part still to come → undecided, no point (what the function did before is already judged
// right). Trouble (an end, a hang, no redraw) counts as a step that went wrong.
CaseResult judge(const CameraCase& c, const RecordedCase& r, const ProbeRun& run) {
    CaseResult result = fromRun(c, run);
    result.starterPasses = starterPasses(c, r);
    const size_t steps = c.actions.size() + 1;

    if (run.trouble == ProbeRun::StartUp || run.trouble == ProbeRun::Unreadable) {
        startUpStopped(result, c, r, run);
        return result;
    }

    // The steps the run completed: all, or those before the action in trouble.
    const size_t completed =
        std::min(run.states.size(), run.trouble == ProbeRun::None ? steps : size_t(run.action + 1));
    for (size_t s = 0; s < completed; ++s) {
        const CameraState& seen = run.states[s];
        if (sameStep(c, seen, r.expected[s]))
            continue;
        const bool othersCamera = s > 0 && c.actionBy(s - 1) != c.function &&
                                  !sameCamera(seen, r.expected[s], c.tolerance);
        if (othersCamera && !ownPartFrom(c, s)) {
            // The case's own function had done all it had to, and right.
            passed(result, c, r, run, s - 1);
            return result;
        }
        if (othersCamera) {
            result.likeStarter = asStarter(c, r, run, s - 1);
            undecided(result, c, r, s - 1,
                      "did not do what it should: " + describeChange(run.states[s - 1], seen));
            return result;
        }
        result.likeStarter = asStarter(c, r, run, s);
        result.expected = expectedWords(c, r, s);
        result.seen = prefixed(when(c, s), seenWords(c, r, run, s));
        return result;
    }
    if (run.trouble == ProbeRun::None && completed == steps) {
        passed(result, c, r, run, steps - 1);
        return result;
    }

    // Trouble in the action after the completed steps.
    if (completed == 0) {  // before the first frame
        result.expected = expectedWords(c, r, 0);
        result.seen = troubleWords(c, run);
        return result;
    }
    const size_t action = completed - 1;
    const size_t failed = action + 1;  // the step that did not complete
    if (c.actionBy(action) != c.function) {
        if (!ownPartFrom(c, failed)) {
            passed(result, c, r, run, action);
            return result;
        }
        result.likeStarter = asStarter(c, r, run, action);
        undecided(result, c, r, action, stepTroubleWords(c, run));
        return result;
    }
    result.expected = expectedWords(c, r, failed);
    result.seen = troubleWords(c, run);
    if (run.trouble == ProbeRun::NoRedisplay) {
        // The camera it left, seen at the frame the f key drew, if one press was all it took.
        const CameraAction& pressed = c.actions[action];
        if (pressed.kind == CameraAction::Key && pressed.times == 1 &&
            run.states.size() == failed + 1) {
            const bool right = sameStep(c, run.states[failed], r.expected[failed]);
            result.seen += right ? "; the camera itself changed as expected"
                                 : "; the camera it left: " + seenWords(c, r, run, failed);
        }
    }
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
        int passes = 0, failures = 0, earned = 0;
        bool starter = true, notRun = true;
        for (const CaseResult& c : cases)
            if (c.cameraCase->function == f) {
                ++r.maxPoints;
                passes += c.pass ? 1 : 0;
                earned += c.pass && !c.starterPasses ? 1 : 0;
                failures += !c.pass && !c.undecided ? 1 : 0;
                starter = starter && c.likeStarter;
                notRun = notRun && c.notRun;
            }
        if (notRun)
            r.status = FunctionStatus::NotChecked;
        else if (failures == 0 && earned > 0)
            r.status = FunctionStatus::Done;
        else if (earned == 0 && (failures == 0 || passes > 0 || starter))
            r.status = FunctionStatus::NotStarted;  // nothing it does earns anything yet
        else
            r.status = FunctionStatus::Wrong;
        r.points = judged(r.status) ? passes : 0;
        results.push_back(r);
    }
    return results;
}

const char* statusWords(FunctionStatus status) {
    static const std::map<FunctionStatus, const char*> words = {
        {FunctionStatus::Done, "done"},
        {FunctionStatus::Wrong, "wrong"},
        {FunctionStatus::NotStarted, "not started"},
        {FunctionStatus::NotChecked, "not checked"},
        {FunctionStatus::DoesNotBuild, "does not build"},
    };
    return words.at(status);
}
