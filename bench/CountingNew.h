// CountingNew.h: every allocation of C++ code in the process, counted. A benchmark linked
// with CountingNew.cpp has operator new and delete replaced by ones that count, so that it
// can tell how many heap allocations a frame makes.
#pragma once

// The allocations made with operator new (and new[]) since the program began.
extern long allocations;
