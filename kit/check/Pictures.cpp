/*
 * Builds the PNG pictures that set the expected camera view beside the student's. writePicture
 * makes the basic pair; addOutsideViews later extends the pictures of cases that did not pass with
 * a view from outside and a table of numbers. For that it gathers one job per case, has a separate
 * program draw them all in a single run on a virtual display, and then puts each picture together.
 * It reads dir/ID.png, named by the case's id, and writes over it, so that file must be there
 * first. Errors thrown on the way end up on standard error, not with the caller.
 */
#include "Pictures.h"

#include "LabelFont.h"
#include "OutsideJob.h"
#include "Process.h"
#include "VirtualDisplay.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

#ifndef TARNIK_BUILD_DIR
#error "TARNIK_BUILD_DIR must name the build folder (tools/CMakeLists.txt sets it)"
#endif

// The two literals are joined at compile time, so the macro has to be a quoted string.
const char* const OutsidePictureProgram = TARNIK_BUILD_DIR "/tarnik_outside_picture";

namespace {

const int Gap = 8, Band = 24;  // between two parts; above a part, for its labels
const int Scale = 2, Letter = 6 * Scale, Line = 11 * Scale;  // of the labels' font
const Pixel Grey{64, 64, 64}, White{255, 255, 255}, Cyan{0, 230, 255}, Orange{255, 128, 0},
    Red{255, 70, 70};

// `part` into `picture` with its top left corner at (x, y).
void paste(Image& picture, const Image& part, int x, int y) {
    for (int py = 0; py < part.height; ++py)
        for (int px = 0; px < part.width; ++px)
            picture.set(x + px, y + py, part.at(px, py));
}

}  // namespace

void writePicture(const std::string& path, const Image& expected, const Image& seen) {
    // The parts start below a band of 24 pixels; labels start at 4 and are 18 high, so they end
    // inside it. Below the shorter part the grey shows.
    Image both(expected.width + Gap + seen.width, Band + std::max(expected.height, seen.height),
               Grey);
    paste(both, expected, 0, Band);
    paste(both, seen, expected.width + Gap, Band);
    label(both, 4, 4, "expected");
    label(both, expected.width + Gap + 4, 4, "yours");
    both.writePng(path);
}

namespace {

JobCamera jobCamera(const CameraState& state, int t) {
    JobCamera c;
    c.eye = state.eye;
    c.rotation = state.rotation;
    c.t = t;
    return c;
}

// The tumble point a case starts with (the probe's start words), 0 when it sets none.
int startT(const CameraCase& c, const RecordedCase& r) {
    ProbeStart start;
    // parse has to run first, since it fills `start`; haveT is read only when it succeeded.
    return ProbeStart::parse(c.probeStart(r.start), start) && start.haveT ? start.t : 0;
}

std::string component(double value) {
    char text[32];
    // Pads to at least 8 characters, so the decimal points line up: 1.5 becomes "  1.5000". Values
    // such as nan come out in lower case, for which the label font has glyphs.
    std::snprintf(text, sizeof text, "%8.4f", value);
    return text;
}

// The numbers of the two cameras, side by side: a row each for eye, u, v and n, four
// components to a row, those that differ by more than `tolerance` allows in red.
Image numbersPanel(const CameraState& expected, const CameraState& yours,
                   const Tolerance& tolerance, int width) {
    // 60 pixels for the names and 432 for each camera's four numbers.
    const int name = 5 * Letter, column = 4 * 9 * Letter;  // "eye  ", four "%8.4f" and a space
    const int height = Band + 6 * Line + Gap;
    // `width` is only a lower bound: with 0 the panel is 60 + 2 * 432 + 8 = 932 wide.
    Image panel(std::max(width, name + 2 * column + Gap), height, Grey);
    label(panel, 4, 4, "the cameras in numbers:");
    label(panel, 4 + name, Band, "expected", Scale, Cyan);
    label(panel, 4 + name + column + Gap, Band, "yours", Scale, Orange);
    const char* const rows[4] = {"eye", "u", "v", "n"};
    for (int row = 0; row < 4; ++row) {
        const int y = Band + (row + 1) * Line;
        label(panel, 4, y, rows[row]);
        for (int i = 0; i < 4; ++i) {
            const bool eye = row == 0;
            // Rows 1 to 3 are u, v and n, read from the rotation four at a time: v's last
            // component, row 2 and i 3, is element 7.
            const double e =
                eye ? expected.eye[size_t(i)] : expected.rotation[size_t((row - 1) * 4 + i)];
            const double s = eye ? yours.eye[size_t(i)] : yours.rotation[size_t((row - 1) * 4 + i)];
            const double allowed = eye ? tolerance.position : tolerance.rotation;
            // A difference equal to the tolerance is still white. Any comparison with nan is
            // false, so nan shows in red.
            const Pixel color = std::fabs(e - s) <= allowed ? White : Red;
            const int x = 4 + name + i * 9 * Letter;
            label(panel, x, y, component(e), Scale, color);
            label(panel, x + column + Gap, y, component(s), Scale, color);
        }
    }
    label(panel, 4, Band + 5 * Line, "in red: differs by more than the check allows", Scale, Red);
    return panel;
}

// The case's picture with the outside view and the numbers below it.
Image withOutsideView(const Image& windows, const Image& outside, const Image& numbers) {
    // Leaves 40 letters, 480 pixels, beside the outside view for the legend.
    const int width = std::max({windows.width, outside.width + Gap + 40 * Letter, numbers.width});
    Image picture(width, windows.height + Band + outside.height + numbers.height, Grey);
    paste(picture, windows, 0, 0);
    int y = windows.height;
    label(picture, 4, y + 4, "seen from outside:");
    // "seen from outside:" has 18 characters, so this word starts one space after it, and "yours"
    // likewise after "expected".
    label(picture, 4 + 19 * Letter, y + 4, "expected", Scale, Cyan);
    label(picture, 4 + 28 * Letter, y + 4, "yours", Scale, Orange);
    y += Band;
    paste(picture, outside, 0, y);
    // Lower case only: label throws for a character without a glyph, and the font has no capitals.
    const char* const legend[] = {"each camera has",
                                  "  its eye: a cube",
                                  "  u v n: red green blue rods",
                                  "  its view volume: lines",
                                  "  the marker: a cube d ahead",
                                  "  the tumble point:",
                                  "    a wire cube"};
    int line = 0;
    for (const char* text : legend)
        label(picture, outside.width + Gap + 4, y + 4 + Line * line++, text);
    paste(picture, numbers, 0, y + outside.height);
    return picture;
}

// A folder of its own for the outside pictures, removed with what is in it.
struct ScratchFolder {
    std::string path;
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X in place,
        // hence the writable string.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnik-outside-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no folder for the outside views in " + pattern);
        path = pattern;
    }
    ~ScratchFolder() {
        // rmdir removes only an empty folder, so the files go first. Anything put in the folder
        // must have had its name from file(), or the folder stays behind. A name whose file was
        // never made does no harm, as the result of unlink is ignored.
        for (const std::string& file : files)
            unlink(file.c_str());
        rmdir(path.c_str());
    }
    // Notes the path for removal and returns it, without creating the file.
    std::string file(const std::string& name) {
        files.push_back(path + "/" + name);
        return files.back();
    }
    std::vector<std::string> files;
};

}  // namespace

void addOutsideViews(const std::string& dir, const std::vector<CaseResult>& results,
                     const Recording& recording, std::chrono::steady_clock::time_point deadline,
                     const std::string& renderer) {
    // The seconds left before the deadline, at most a minute.
    const auto left = [&] {
        // Worked out anew at each call, so all steps share one deadline: 90 seconds before it
        // gives 60, 10 gives 10, and past it gives 0, not a negative time.
        const auto now = std::chrono::steady_clock::now();
        return now >= deadline
                   ? 0.0
                   : std::min(60.0, std::chrono::duration<double>(deadline - now).count());
    };
    struct Picture {
        const CaseResult* result;
        const CameraState* expected;
        std::string outside;  // the renderer's picture
    };
    std::vector<Picture> pictures;
    std::vector<OutsideJob> jobs;
    try {
        // Declared before the display and the process, so it is destroyed after them and the
        // folder outlasts the renderer.
        ScratchFolder scratch;
        for (const CaseResult& result : results) {
            const CameraCase& c = *result.cameraCase;
            if (result.pass || !result.havePicture || !result.haveLastCamera)
                continue;
            const RecordedCase& r = recording.at(c.id);
            // lastStep is an index into the recorded cameras; with 3 of them, a lastStep of 3 has
            // nothing to be compared with.
            if (result.lastStep >= r.expected.size())
                continue;
            const CameraState& expected = r.expected[result.lastStep];
            const int t = startT(c, r);
            OutsideJob job;
            job.picture = scratch.file(c.id + ".png");
            job.width = result.picture.width;
            job.height = result.picture.height;
            job.expected = jobCamera(expected, t);
            job.yours = jobCamera(result.lastCamera, t);
            jobs.push_back(job);
            pictures.push_back({&result, &expected, job.picture});
        }
        // Without jobs, neither the display nor the renderer is started.
        if (jobs.empty())
            return;
        if (left() <= 0) {
            std::cerr << "check_exercise: no outside views: the check's time is up\n";
            return;
        }
        const std::string jobsFile = scratch.file("jobs.txt");
        // The stream is a temporary that closes at the end of this statement, so the jobs are
        // written out before the renderer starts.
        std::ofstream(jobsFile) << outsideJobsText(jobs);

        VirtualDisplay display(left());
        // The renderer runs in its own folder: "/a/b/prog" gives "/a/b".
        const size_t slash = renderer.find_last_of('/');
        // The shaders lie next to the program.
        Process process({renderer}, slash == std::string::npos ? "" : renderer.substr(0, slash),
                        {{OutsideJobsVariable, jobsFile}});
        const int status = process.wait(left());
        // A failed run does not end the work: pictures drawn before the failure are still used,
        // and a missing one is reported by the loop below.
        if (status != 0) {
            if (status < 0)
                process.kill();
            std::cerr << "check_exercise: the outside views were not all drawn ("
                      << Process::describeStatus(status) << "): " << process.stderrText();
        }
        for (const Picture& p : pictures) {
            const std::string path = dir + "/" + p.result->cameraCase->id + ".png";
            if (left() <= 0) {
                std::cerr << "check_exercise: no outside view in " << path
                          << ": the check's time is up\n";
                // Goes on instead of leaving the loop, so each picture left without its view is
                // named.
                continue;
            }
            // Caught for each picture, so one that cannot be read does not cost the others their
            // views.
            try {
                const Image outside = Image::readPng(p.outside);
                const Image numbers = numbersPanel(*p.expected, p.result->lastCamera,
                                                   p.result->cameraCase->tolerance, 0);
                // The old picture is read and the new one fully composed before anything is
                // written to the same path, so an error up to then leaves the case's picture as it
                // was.
                withOutsideView(Image::readPng(path), outside, numbers).writePng(path);
            } catch (const std::exception& e) {
                std::cerr << "check_exercise: no outside view in " << path << ": " << e.what()
                          << "\n";
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "check_exercise: no outside views: " << e.what() << "\n";
    }
}
