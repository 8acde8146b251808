// Cases: the camera cases of the exercise check, as inputs and words only.
//
// A case belongs to one of the five camera functions. It says where the camera starts,
// which keys and drags are sent to the program, and in words what each of them should
// do. What the numbers should be afterwards is not here: it is recorded from the full
// program (check_exercise --record, see Recording.h), together with what the starter's
// empty functions do, which tells a function that is not started yet.
//
// Every case starts from a camera the probe sets itself (probe.cpp), so that it needs no
// other camera function than its own:
//   - `start` is a fixed start for the probe, e.g. a direct call of calcUVN with start
//     vectors of the check's choosing;
//   - otherwise the start is the camera the full program has after start-up and the
//     `setup` actions, recorded with the expectations; `t` is the tumble point selector.
//
// A mixed case interleaves its function with other camera changes (a key turn between two
// tumbles, say), which a function that keeps a camera of its own gets wrong. Each of its
// actions names the function it exercises (`by`); a step of another function that goes
// wrong is that function's mistake, judged in its own cases, and leaves the mixed case
// undecided rather than failed: it earns no point (Judge.h).
#pragma once

#include "CameraWords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CameraCase {
    std::string id;  // unique, for file names: "keySpecial-up"
    CameraFunction function;
    std::string name;                 // shown, e.g. "Up arrow, camera turned"
    std::string start;                // a fixed probe start, or empty
    std::vector<CameraAction> setup;  // else: the full program's camera after these
    int t = 0;
    std::vector<CameraAction> actions;  // sent to the program under check
    std::vector<CameraFunction> by;     // a mixed case: the function of each action
    // What should be seen, in words: expected[0] at the first frame, expected[i] after
    // actions[i - 1]; an empty entry is a state that only has to stay as recorded.
    std::vector<std::string> expected;
    bool view = false;  // the case looks at the uploaded view matrix (display)
    Tolerance tolerance;

    // The function an action exercises: its own, unless the case says otherwise.
    CameraFunction actionBy(size_t action) const {
        return action < by.size() ? by[action] : function;
    }

    // The start text for the probe (TARNIK_PROBE_START) once the recorded start is known.
    std::string probeStart(const std::string& recordedStart) const;
};

// Every case, grouped by function in the order of cameraFunctions(): the fixed cases, the
// ones students practise on. Cases.cpp lists them, one table per function; a new case is
// one entry of its function's table.
const std::vector<CameraCase>& cameraCases();
// The same cases (ids, functions) with their start cameras and inputs drawn from `seed`
// instead: the set-up keys and drags of the cameras that start from one, the start vectors
// of the direct calls of calcUVN, the drags' lengths and steps, the keys' presses and the
// tumble point wherever the case's words leave them open, and each mixed case whole (which
// other functions step in, in which order, with which tumble point), within ranges that
// keep each case's words true; a name may tell what was drawn. Each case draws from a stream
// of its own, seeded from `seed` and its id, so that no case changes when another is added
// or moved. One seed gives the same cases on every machine.
std::vector<CameraCase> cameraCases(uint32_t seed);
// A seed in decimal digits, 0 to 4294967295; none if `text` is not one.
std::optional<uint32_t> readSeed(const std::string& text);
// The cases of `seed`, or the fixed ones when there is none.
std::vector<CameraCase> cameraCases(const std::optional<uint32_t>& seed);
