// ConsoleReport: what a check that ran tells a student on the console, after the line of
// each case: a table of the functions, those not started or not checked in a line each,
// the failing and the undecided cases in words, and the totals.
#pragma once

#include "Outcome.h"

#include <string>

void printReport(const CheckOutcome& outcome);

// The console's columns: `text` padded with spaces to `width`, or followed by one space
// when it is that long already.
std::string pad(const std::string& text, size_t width);
