#include "ProbeRun.h"

#include "TarnikApp.h"

#include <chrono>
#include <sstream>
#include <unistd.h>

const double FrameTimeout = 2.0;

namespace {

struct Stop {
    ProbeRun::Trouble trouble;
    int status;
};

// The last state the probe reported; throws Stop when there is none or it is unreadable.
CameraState lastState(TarnikApp& app, ProbeRun& run) {
    std::vector<CameraState> states;
    if (!probeStates(app.stderrText(), states, run.detail))
        throw Stop{ProbeRun::Unreadable, -1};
    if (states.empty()) {
        run.detail = "the program reported no frame; is it a probe build?";
        throw Stop{ProbeRun::Unreadable, -1};
    }
    return states.back();
}

void perform(TarnikApp& app, const CameraAction& action) {
    if (action.kind == CameraAction::Key)
        app.press(action.key, action.times);
    else
        app.drag(action.button, action.dx, action.dy, action.steps);
}

}  // namespace

bool probeStates(const std::string& stderrText, std::vector<CameraState>& states,
                 std::string& bad) {
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);) {
        if (!isProbeLine(line))
            continue;
        int frame = 0;
        CameraState s;
        if (!parseProbeLine(line, frame, s)) {
            bad = "unreadable probe line: " + line;
            return false;
        }
        states.push_back(s);
    }
    return true;
}

ProbeRun runProbe(const std::string& program, const std::string& start,
                  const std::vector<CameraAction>& actions, bool picture) {
    const auto began = std::chrono::steady_clock::now();
    ProbeRun run;
    TarnikOptions options;
    options.timeout = 30;  // start-up on a busy machine
    options.frameTimeout = FrameTimeout;
    if (!start.empty())
        options.env.emplace_back(ProbeStartVariable, start);
    std::unique_ptr<TarnikApp> app;
    try {
        try {
            app = std::make_unique<TarnikApp>(program, options);
        } catch (const TarnikAppError& e) {
            throw Stop{e.kind == TarnikAppError::Ended ? ProbeRun::StartUp : ProbeRun::Hangs,
                       e.status};
        }
        run.states.push_back(lastState(*app, run));
        for (size_t i = 0; i < actions.size(); ++i) {
            run.action = int(i);
            try {
                perform(*app, actions[i]);
            } catch (const TarnikAppError& e) {
                // The X server is shared by the runs of a check: leave no button or key
                // held down for the next one.
                if (actions[i].kind == CameraAction::Drag)
                    app->x().buttonUp(actions[i].button);
                app->x().keyUp("Shift_L");
                if (e.kind == TarnikAppError::Ended)
                    throw Stop{ProbeRun::Ended, e.status};
                // No frame: does the program still draw for a key whose redraw is its own?
                try {
                    app->press("f");
                } catch (const TarnikAppError& nudge) {
                    throw Stop{
                        nudge.kind == TarnikAppError::Ended ? ProbeRun::Ended : ProbeRun::Hangs,
                        nudge.status};
                }
                run.states.push_back(lastState(*app, run));
                throw Stop{ProbeRun::NoRedisplay, -1};
            }
            run.states.push_back(lastState(*app, run));
        }
        run.action = -1;
    } catch (const Stop& stop) {
        run.trouble = stop.trouble;
        run.status = stop.status;
    }
    if (picture && app && app->running()) {
        try {
            run.picture = app->shot();
            run.havePicture = true;
        } catch (const std::exception&) {
            // The window is gone: no picture.
        }
    }
    app.reset();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return run;
}
