// Recording: the expected results of the camera cases, as numbers recorded from the full
// program, and what the starter does in the same cases.
//
// check_exercise --record runs every case against the probe builds of the full program
// and of the starter and writes a folder:
//   - recorded.txt, data only, one line per state:
//         seed 12345                                the seed of the cases, if drawn from one
//         case keySpecial-up
//         start eye 0 20 30 1 viewRotation ...      the camera the case starts from
//         expected 0 eye ... viewRotation ... view ...|none
//         expected 1 ...                            after the first action
//         starter 0 ...                             the same for the starter
//   - CASE-ID.png: the full program's window at the end of each case.
// The full tree records the fixed cases at build time; scripts/handout copies the folder
// into the hand-out, which has no full program to record from. Grading records the cases
// of a seed drawn for the run (--seed), which no submission has seen before.
#pragma once

#include "CameraWords.h"
#include "Cases.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct RecordedCase {
    std::string start;  // recorded start camera (empty for a case with a fixed start)
    std::vector<CameraState> expected;
    std::vector<CameraState> starter;
};

using Recording = std::map<std::string, RecordedCase>;

// Reads DIR/recorded.txt for the cases of `seed` (the fixed cases without one); throws
// std::runtime_error when it is missing, unreadable, recorded for other cases (another
// seed, or none), or does not hold every case with one state per step.
Recording readRecording(const std::string& dir, const std::optional<uint32_t>& seed = {});

// Records every case of `seed` (the fixed cases without one) from the two probe builds
// into dir (which must exist); progress goes to standard output. Throws
// std::runtime_error when a run of either fails.
void record(const std::string& dir, const std::string& fullProbe, const std::string& starterProbe,
            const std::optional<uint32_t>& seed = {});
