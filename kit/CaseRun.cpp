/*
 * Runs a case and judges it only to choose which run to return; the caller gets no verdict.
 */
#include "CaseRun.h"

#include "Judge.h"

ProbeRun runCase(ProbeRuns& runs, const CameraCase& c, const RecordedCase& recorded, bool picture) {
    const std::string start = c.probeStart(recorded.start);
    ProbeRun run = runs.run(start, c.actions, picture);
    bool pass = run.trouble == ProbeRun::None && judge(c, recorded, run).pass;
    if (!pass && runs.shared()) {
        run = runs.runAlone(start, c.actions, picture);
        pass = judge(c, recorded, run).pass;
    }
    // After a repeat, this tests the lone run's verdict, not the shared one's.
    if (!pass)
        runs.endStart();
    return run;
}
