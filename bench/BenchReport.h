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
    double cpuNs = 0;                        // CPU time per iteration, nanoseconds
    std::map<std::string, double> counters;  // the benchmark's own counters
};

// Runs the registered Google Benchmarks, repeated and in random order, so that
// a slow spell of the machine hits ours and the reference alike. Google
// Benchmark's report goes to standard error. Returns the medians of every
// benchmark by name. Each repetition runs for at least minSeconds.
// Command-line options (--benchmark_repetitions=...,
// --benchmark_filter=...) override the defaults.
std::map<std::string, BenchResult> runBenchmarks(int argc, char** argv, int repetitions,
                                                 double minSeconds);

// ---- Side by side ---------------------------------------------------------------------
//
// For operations that take nanoseconds, a ratio of two medians measured apart can
// flatter: a quiet spell of the shared machine may fall on one of them only. Here the
// operations run in rounds instead: in every round each runs one batch, straight after
// the others (in another order from round to round), so that a slow spell hits all of
// them alike, and every ratio is taken within one round. Times are the thread's CPU time,
// so time the thread spends descheduled by other work on the machine is not counted.

// Runs `iterations` iterations of the operation being timed.
using Batch = void (*)(long iterations);

// Per batch, its time per iteration in nanoseconds in every round: times[batch][round].
// Each batch runs about batchSeconds (the iteration count is calibrated once, on the
// slowest); a warm-up round is run first and dropped.
std::vector<std::vector<double>> timeSideBySide(const std::vector<Batch>& batches, int rounds,
                                                double batchSeconds);

double median(std::vector<double> values);

// The median over the rounds of ours[round] / reference[round].
double medianRatio(const std::vector<double>& ours, const std::vector<double>& reference);
