// OutsideJob: what check_exercise asks of tarnik_outside_picture (OutsidePicture.cpp): for
// each failing case, a picture of the outside view with two cameras in it, the expected
// one and the student's. The checker writes the jobs to a file and names it in
// OutsideJobsVariable; the renderer reads them from there. One writer and one reader,
// both here.
//
// The file holds one block per picture, each line a word and its values:
//     picture PATH                  (the rest of the line; starts a block)
//     size W H                      (the picture's pixels)
//     expected X Y Z W R00 ... R33 T  (eye, viewRotation row after row, tumble point t)
//     yours X Y Z W R00 ... R33 T
#pragma once

#include <array>
#include <string>
#include <vector>

extern const char* const OutsideJobsVariable;  // "TARNIK_OUTSIDE_PICTURES"
// When set in the renderer's environment, it appends to the file this names, for each
// picture, a line with the outside camera it drew from and the two eyes it drew:
//     outside-picture eye X Y Z target X Y Z fovy F aspect A near N far F
//       expected X Y Z yours X Y Z path PATH    (on one line)
extern const char* const OutsideReportVariable;  // "TARNIK_OUTSIDE_PICTURE_REPORT"

struct JobCamera {
    std::array<double, 4> eye{};
    std::array<double, 16> rotation{};  // row after row: u, v, n and (0, 0, 0, 1)
    int t = 0;                          // tumble point: 0 the origin, 1 the point d ahead

    // Whether every number is finite: a camera that is not cannot be drawn.
    bool finite() const;
};

struct OutsideJob {
    std::string picture;  // the PNG to write
    int width = 0, height = 0;
    JobCamera expected, yours;
};

// The file's text for `jobs`; numbers as "%.17g", so that they read back exactly.
std::string outsideJobsText(const std::vector<OutsideJob>& jobs);
// Reads outsideJobsText(); false, with the line in `bad`, when a line is not one of the
// above or a block misses one.
bool parseOutsideJobs(const std::string& text, std::vector<OutsideJob>& jobs, std::string& bad);
