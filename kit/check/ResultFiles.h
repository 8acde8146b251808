// ResultFiles: the files a check writes for other programs, one writer per format, each
// returning the whole text of its file:
//   --json          jsonResult, JsonResult.cpp: everything, read by kit/grade and kit/classpage.py
//   --junit         junitResult, JunitResult.cpp: a test suite per function, a test per case
//   --results-file  autograderResults, AutograderResults.cpp: the file hosted autograders read,
//                   {"tests": [{"name", "score", "max_score", "output"}]}, a test per function
#pragma once

#include "Options.h"
#include "Outcome.h"

#include <string>

std::string jsonResult(const CheckOutcome& outcome);
std::string junitResult(const CheckOutcome& outcome);
std::string autograderResults(const CheckOutcome& outcome);

// `text` as a JSON string, quotes and all.
std::string jsonString(const std::string& text);

// Writes each result file the options name; throws when one cannot be written.
void writeResultFiles(const Options& o, const CheckOutcome& outcome);
