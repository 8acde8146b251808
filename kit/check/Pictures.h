// Pictures: the picture of a failing case that --pictures asks for.
#pragma once

#include "Image.h"
#include "Judge.h"
#include "Recording.h"

#include <chrono>
#include <string>
#include <vector>

// Writes the expected and the seen window side by side, with a grey gap between them and a
// label above each, "expected" and "yours", as a PNG at `path`.
void writePicture(const std::string& path, const Image& expected, const Image& seen);

// The renderer of the outside view, tarnik_outside_picture (kit/outside/OutsidePicture.cpp),
// in the build folder.
extern const char* const OutsidePictureProgram;

// Adds to each failing case's picture in `dir` (writePicture's, DIR/ID.png) what the
// window cannot show: below the two windows, the scene seen from outside with both
// cameras in it, the expected one in cyan and the student's (the camera of the run's
// last frame) in orange, and below that the two cameras' numbers side by side (eye, u, v
// and n), each component that differs by more than the case allows in red. The outside
// view is drawn by `renderer` under a virtual X server of its own, started here, all
// pictures in one run of it; the student's program never sees the expected camera. A
// picture it cannot add to is left as it was, saying why on standard error. It ends by
// `deadline` (a check's budget): what is not done by then is left undone.
void addOutsideViews(
    const std::string& dir, const std::vector<CaseResult>& results, const Recording& recording,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max(),
    const std::string& renderer = OutsidePictureProgram);
