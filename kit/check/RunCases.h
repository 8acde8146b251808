// RunCases: the run loop of a check: each case run against the program (runProbe,
// ProbeRun.h) and judged (judge, Judge.h) in turn, with a line of progress per case and a
// picture of each failing one.
#pragma once

#include "Judge.h"
#include "Options.h"
#include "Recording.h"

#include <string>
#include <vector>

// The results of `cases`, in their order, against the recorded results. It starts its own
// virtual X server for the runs, and the sandbox of each when asked for. The results point
// into `cases`.
std::vector<CaseResult> runCases(const Options& o, const std::string& name,
                                 const std::vector<CameraCase>& cases, const Recording& recording);
