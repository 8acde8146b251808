// CountingNew.h: every allocation of C++ code in the process, counted. A benchmark linked
// with CountingNew.cpp has operator new and delete replaced by ones that count, so that it
// can tell how many heap allocations a frame makes.
#pragma once

#include <benchmark/benchmark.h>

// The allocations made with operator new (and new[]) since the program began.
extern long allocations;

// Puts the allocations made since `before` into the benchmark's counters, per iteration
// (per frame), as "allocs_per_frame".
inline void countAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocations - before), benchmark::Counter::kAvgIterations);
}
