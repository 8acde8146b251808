// CaseRun: the run a case is judged on, out of a program's runs (ProbeRuns, ProbeRun.h).
//
// Cases share a start of the program with the cases before them where they can, which is
// what makes the check quick. The probe gives back every global of App.h before each
// case, but not what a program keeps of its own (a static variable in a student's
// function, a list of the inputs so far), so a case in a shared start could be judged on
// what an earlier case left. Hence only a pass is taken from a shared start: a case that
// does not pass there, or in which the program ran into trouble, is run again in a start
// of its own and judged on that run, and a case that does not pass ends its start, so that
// the next case starts the program afresh too. Every verdict but a pass is thus one that a
// fresh start of the program gives, as is every verdict of a program that keeps nothing
// of its own between cases.
#pragma once

#include "Cases.h"
#include "ProbeRun.h"
#include "Recording.h"

// With `picture`, the window at the end of the run too.
ProbeRun runCase(ProbeRuns& runs, const CameraCase& c, const RecordedCase& recorded, bool picture);
