/*
 * Turns a check's outcome into up to three files, skipping each format whose path is empty.
 */
#include "ResultFiles.h"

#include <fstream>
#include <stdexcept>

namespace {

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open also leaves the stream failed, so this catches it too.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

void writeResultFiles(const Options& o, const CheckOutcome& outcome) {
    if (!o.json.empty())
        writeFile(o.json, jsonResult(outcome));
    if (!o.resultsFile.empty())
        writeFile(o.resultsFile, autograderResults(outcome));
    if (!o.junit.empty())
        writeFile(o.junit, junitResult(outcome));
}
