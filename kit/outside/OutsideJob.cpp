/*
 * Turns picture jobs into text and back. The writer puts out each job as four lines; the reader
 * takes a line at a time, its first word choosing what to fill in the newest job, and stops at the
 * first line it cannot accept. Numbers are written with enough digits to come back unchanged, and
 * NaN and infinity pass through, so finite() is there to tell such cameras apart after reading.
 */
#include "OutsideJob.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

const char* const OutsideJobsVariable = "TARNIK_OUTSIDE_PICTURES";
const char* const OutsideReportVariable = "TARNIK_OUTSIDE_PICTURE_REPORT";

namespace {

// Seventeen significant digits identify a double: 0.1 becomes 0.10000000000000001. The longest
// result has 24 characters, so 32 hold it.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string cameraText(const JobCamera& c) {
    std::string text;
    for (double v : c.eye)
        text += " " + number(v);
    for (double v : c.rotation)
        text += " " + number(v);
    return text + " " + std::to_string(c.t);
}

// A number as "%.17g" writes it, "nan" and "inf" too (which >> does not read).
bool readNumber(std::istringstream& in, double& value) {
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The whole word must be a number: 1.5x stops strtod at the x and is refused.
    return end == word.c_str() + word.size();
}

bool readCamera(std::istringstream& in, JobCamera& c) {
    for (double& v : c.eye)
        if (!readNumber(in, v))
            return false;
    for (double& v : c.rotation)
        if (!readNumber(in, v))
            return false;
    std::string more;
    // Exactly 21 values make a camera, 4 + 16 + 1; a further word refuses the line.
    return bool(in >> c.t) && !(in >> more);
}

}  // namespace

bool JobCamera::finite() const {
    for (double v : eye)
        if (!std::isfinite(v))
            return false;
    for (double v : rotation)
        if (!std::isfinite(v))
            return false;
    return true;
}

std::string outsideJobsText(const std::vector<OutsideJob>& jobs) {
    std::string text;
    for (const OutsideJob& job : jobs)
        text += "picture " + job.picture + "\nsize " + std::to_string(job.width) + " " +
                std::to_string(job.height) + "\nexpected" + cameraText(job.expected) + "\nyours" +
                cameraText(job.yours) + "\n";
    return text;
}

// On false, jobs still holds what was read up to then; empty text gives true and no jobs.
bool parseOutsideJobs(const std::string& text, std::vector<OutsideJob>& jobs, std::string& bad) {
    jobs.clear();
    std::istringstream lines(text);
    std::string line;
    // The parts of the block being read: size, expected, yours.
    bool have[3] = {false, false, false};
    const auto whole = [&] { return jobs.empty() || (have[0] && have[1] && have[2]); };
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        bool ok = true;
        if (word == "picture") {
            // The word and its space take 8 characters, so a longer line has a path, kept whole
            // with any spaces in it.
            ok = whole() && line.size() > 8;
            if (ok) {
                jobs.emplace_back();
                jobs.back().picture = line.substr(8);
                have[0] = have[1] = have[2] = false;
            }
        } else if (jobs.empty()) {
            ok = false;
        } else if (word == "size") {
            std::string more;
            ok = bool(in >> jobs.back().width >> jobs.back().height) && !(in >> more) &&
                 jobs.back().width > 0 && jobs.back().height > 0;
            have[0] = true;
        } else if (word == "expected") {
            ok = readCamera(in, jobs.back().expected);
            have[1] = true;
        } else if (word == "yours") {
            ok = readCamera(in, jobs.back().yours);
            have[2] = true;
        } else {
            ok = false;
        }
        if (!ok) {
            bad = line;
            return false;
        }
    }
    // The last block has no picture line after it to check it, so it is checked here.
    if (!whole()) {
        bad = "the block of " + jobs.back().picture + " is not whole";
        return false;
    }
    return true;
}
