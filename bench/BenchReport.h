// BenchReport: what every benchmark program of bench/ shares.
//
// Each program measures something of ours beside a reference measured in the
// same run (the machines are shared and noisy, so only ratios are compared)
// and prints its result as rows of one table, tab-separated on standard
// output, for scripts/bench to gather:
//
//     figure <TAB> ours <TAB> reference <TAB> result <TAB> goal <TAB> met
//
// Details (Google Benchmark's own report, single measurements) go to
// standard error.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints one row of the table. `met` is "yes", "no" or "-" (nothing to meet).
void printRow(const std::string& figure, const std::string& ours, const std::string& reference,
              const std::string& result, const std::string& goal, const std::string& met);

// A number with `digits` digits after the point, followed by `unit` if given.
std::string format(double value, int digits, const std::string& unit = "");

// The median of one benchmark's repetitions.
struct BenchResult {
    double cpuNs = 0;                          // CPU time per iteration, nanoseconds
    std::map<std::string, double> counters;    // the benchmark's own counters
};

// Runs the registered Google Benchmarks, repeated and in random order, so that
// a slow spell of the machine hits ours and the reference alike. Google
// Benchmark's report goes to standard error. Returns the medians of every
// benchmark by name. Each repetition runs for at least minSeconds.
// Command-line options (--benchmark_repetitions=...,
// --benchmark_filter=...) override the defaults.
std::map<std::string, BenchResult> runBenchmarks(int argc, char** argv, int repetitions,
                                                double minSeconds);
