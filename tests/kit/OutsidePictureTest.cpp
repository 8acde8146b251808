// The outside view in check_exercise's pictures: for each failing case of a faulty
// solution, --pictures adds below the two windows the scene seen from outside with both
// cameras in it (expected cyan, yours orange), drawn by tarnik_outside_picture, and the two
// cameras' numbers side by side, each component that differs by more than the case allows
// in red; a passing case makes no picture.
//
// The renderer tells the outside camera it drew each picture from and the two eyes it was
// given (TARNIK_OUTSIDE_PICTURE_REPORT, OutsideJob.h). The expected eye must be the
// recording's; glm projects both eyes into the outside view, and the cubes of their
// colours must be there. The numbers are looked for as the label font draws them.
#include "Cases.h"
#include "Image.h"
#include "LabelFont.h"
#include "Process.h"
#include "Recording.h"
#include "TempFolder.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string BuildDir = TARNIK_BUILD_DIR;
const Pixel Grey{64, 64, 64}, White{255, 255, 255}, Red{255, 70, 70};
// The picture's parts, from the top: a band of labels, the two windows, a band, the
// outside view (as large as a window), then the numbers.
const int Band = 24;

struct OutsideLine {
    glm::dvec3 eye{}, target{}, expected{}, yours{};
    double fovy = 0, aspect = 0, near = 0, far = 0;
};

std::map<std::string, OutsideLine> readReport(const std::string& path) {
    std::map<std::string, OutsideLine> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The words up to "path", then the path; the numbers may be "nan" or "inf".
        const size_t at = line.find(" path ");
        std::istringstream words(line.substr(0, at));
        std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
        const bool named = w.size() == 25 && w[0] == "outside-picture" && w[1] == "eye" &&
                           w[5] == "target" && w[9] == "fovy" && w[11] == "aspect" &&
                           w[13] == "near" && w[15] == "far" && w[17] == "expected" &&
                           w[21] == "yours";
        EXPECT_TRUE(at != std::string::npos && named) << line;
        if (at == std::string::npos || !named)
            continue;
        const auto n = [&](size_t i) { return std::strtod(w[i].c_str(), nullptr); };
        OutsideLine o;
        o.eye = {n(2), n(3), n(4)};
        o.target = {n(6), n(7), n(8)};
        o.fovy = n(10);
        o.aspect = n(12);
        o.near = n(14);
        o.far = n(16);
        o.expected = {n(18), n(19), n(20)};
        o.yours = {n(22), n(23), n(24)};
        lines[fs::path(line.substr(at + 6)).stem().string()] = o;
    }
    return lines;
}

// Where glm puts a world point in a view of `width` x `height` pixels (x right, y down).
glm::dvec2 project(const OutsideLine& o, const glm::dvec3& point, int width, int height) {
    const glm::dmat4 p = glm::perspective(glm::radians(o.fovy), o.aspect, o.near, o.far);
    const glm::dmat4 v = glm::lookAt(o.eye, o.target, glm::dvec3(0, 1, 0));
    const glm::dvec4 clip = p * v * glm::dvec4(point, 1.0);
    const glm::dvec3 ndc = glm::dvec3(clip) / clip.w;
    return {(ndc.x + 1) / 2 * width, (1 - ndc.y) / 2 * height};
}

bool near(const Pixel& p, int r, int g, int b) {
    return std::abs(p.r - r) <= 12 && std::abs(p.g - g) <= 12 && std::abs(p.b - b) <= 12;
}
bool cyan(const Pixel& p) { return near(p, 0, 230, 255); }
bool orange(const Pixel& p) { return near(p, 255, 128, 0); }

// Whether a pixel of the colour lies within 2 pixels of `at` in the part of `picture`
// from row `top`.
bool colourNear(const Image& picture, int top, const glm::dvec2& at, bool (*colour)(const Pixel&)) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = int(std::floor(at.x)) + dx, y = top + int(std::floor(at.y)) + dy;
            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                colour(picture.at(x, y)))
                return true;
        }
    return false;
}

// Whether `text`, drawn by the label font in `colour` on the panel's grey, stands in the
// picture somewhere from row `top`.
bool hasText(const Image& picture, int top, const std::string& text, Pixel colour) {
    Image drawn(int(text.size()) * 12, 18, Grey);
    label(drawn, 0, 0, text, 2, colour);
    for (int y = top; y + drawn.height <= picture.height; ++y)
        for (int x = 0; x + drawn.width <= picture.width; ++x) {
            bool same = true;
            for (int ty = 0; same && ty < drawn.height; ++ty)
                for (int tx = 0; same && tx < drawn.width; ++tx)
                    same = picture.at(x + tx, y + ty) == drawn.at(tx, ty);
            if (same)
                return true;
        }
    return false;
}

std::string component(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.4f", value);
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A fault of keySpecial (turning about the world's axes, not the camera's: the eye stays,
// the axes differ), one of tumble (turning the wrong way: the eye goes round the other
// way) and one of motion (a pan that makes the eye NaN: only its numbers can show it).
TEST(KitOutsidePictureDisplay, FailingCasesShowBothCamerasAndTheirNumbers) {
    const Recording recording = readRecording(BuildDir + "/kit-recorded");
    const Image window = Image::readPng(BuildDir + "/kit-recorded/display-start.png");
    int apart = 0;      // pictures whose two eyes lie apart in the outside view
    int notFinite = 0;  // pictures of a camera whose eye is not finite
    for (const std::string fault :
         {"keySpecial-world-axes", "tumble-turns-backwards", "motion-nan"}) {
        SCOPED_TRACE(fault);
        TempFolder dir;
        const std::string pictures = dir / "pictures", report = dir / "outside.txt";
        Process check({BuildDir + "/check_exercise", "--probe", "kit_fault_" + fault + "_probe",
                       "--quiet", "--pictures", pictures, "--json", dir / "result.json"},
                      BuildDir, {{"TARNIK_OUTSIDE_PICTURE_REPORT", report}});
        ASSERT_EQ(check.wait(300), 1) << check.stdoutText() << check.stderrText();
        EXPECT_EQ(check.stderrText(), "");

        // Each case's result, from the JSON result: a picture for each case not passed,
        // none for a case passed.
        const std::string json = readFile(dir / "result.json");
        const std::regex caseResult(
            R"re("id": "([^"]+)", "name": "(?:[^"\\]|\\.)*", "result": "([a-z]+)")re");
        std::map<std::string, std::string> results;
        for (std::sregex_iterator m(json.begin(), json.end(), caseResult), end; m != end; ++m)
            results[(*m)[1]] = (*m)[2];
        ASSERT_EQ(results.size(), cameraCases().size());
        int passed = 0, failed = 0;
        for (const auto& [id, result] : results) {
            SCOPED_TRACE(id);
            EXPECT_EQ(fs::exists(pictures + "/" + id + ".png"), result != "pass");
            (result == "pass" ? passed : failed)++;
        }
        EXPECT_GT(passed, 0);
        ASSERT_GT(failed, 0);

        const std::map<std::string, OutsideLine> outside = readReport(report);
        for (const CameraCase& c : cameraCases()) {
            if (results[c.id] == "pass")
                continue;
            SCOPED_TRACE(c.id);
            ASSERT_EQ(outside.count(c.id), 1u);
            const OutsideLine& o = outside.at(c.id);
            // The expected camera handed to the renderer is the recording's.
            const CameraState& expected = recording.at(c.id).expected.back();
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(o.expected[i], expected.eye[size_t(i)], 1e-6);

            const Image picture = Image::readPng(pictures + "/" + c.id + ".png");
            const int top = Band + window.height + Band;  // the outside view's first row
            ASSERT_GE(picture.height, top + window.height);
            const glm::dvec2 e = project(o, o.expected, window.width, window.height);
            // A camera that is not finite (motion-nan's) is nowhere: the expected one alone.
            if (!std::isfinite(o.yours.x + o.yours.y + o.yours.z)) {
                ++notFinite;
                EXPECT_TRUE(colourNear(picture, top, e, cyan))
                    << "expected at " << e.x << ", " << e.y;
            } else {
                const glm::dvec2 y = project(o, o.yours, window.width, window.height);
                // Two cubes apart show each its colour; where the eyes meet, the two cubes,
                // turned each with its camera, share the place, and either may be in front.
                if (glm::length(e - y) >= 6) {
                    ++apart;
                    EXPECT_TRUE(colourNear(picture, top, e, cyan))
                        << "expected at " << e.x << ", " << e.y;
                    EXPECT_TRUE(colourNear(picture, top, y, orange))
                        << "yours at " << y.x << ", " << y.y;
                } else {
                    EXPECT_TRUE(colourNear(picture, top, y, orange) ||
                                colourNear(picture, top, y, cyan))
                        << "the eyes at " << y.x << ", " << y.y;
                }
            }

            // The numbers: the eyes' components, white where they agree, red where they
            // differ by more than the case allows; the expected u as well, in either.
            const int numbers = top + window.height;
            for (int i = 0; i < 3; ++i) {
                const Pixel colour =
                    std::fabs(o.expected[i] - o.yours[i]) <= c.tolerance.position ? White : Red;
                EXPECT_TRUE(hasText(picture, numbers, component(o.expected[i]), colour)) << i;
                EXPECT_TRUE(hasText(picture, numbers, component(o.yours[i]), colour)) << i;
            }
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(
                    hasText(picture, numbers, component(expected.rotation[size_t(i)]), White) ||
                    hasText(picture, numbers, component(expected.rotation[size_t(i)]), Red))
                    << "u " << i;
        }
    }
    EXPECT_GT(apart, 0);
    EXPECT_GT(notFinite, 0);
}
