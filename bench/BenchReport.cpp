// BenchReport.cpp
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>

// Formats and prints result rows, and times code in two ways. runBenchmarks passes a
// MedianReporter to Google Benchmark and returns the map it filled during the run. timeSideBySide
// calls plain functions in interleaved rounds and returns raw times, which median and medianRatio
// reduce to single figures.
void printRow(const std::string& figure, const std::string& ours, const std::string& reference,
              const std::string& result, const std::string& goal, const std::string& met) {
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), reference.c_str(),
                result.c_str(), goal.c_str(), met.c_str());
    // Standard output is fully buffered when piped, so without this a row would stay unseen until
    // the buffer fills or the program ends.
    std::fflush(stdout);
}

std::string format(double value, int digits, const std::string& unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

namespace {

// Google Benchmark's console report, on standard error, that also keeps the
// median of each benchmark's repetitions.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) { SetOutputStream(&std::cerr); }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates exist only for two or more repetitions; with a single one, the map stays
            // empty.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // function_name leaves out suffixes such as the process-time marker, so callers
                // look results up by the bare function name.
                BenchResult& result = medians[run.run_name.function_name];
                result.cpuNs = run.GetAdjustedCPUTime() * nanosecondsPer(run.time_unit);
                for (const auto& [name, counter] : run.counters) {
                    result.counters[name] = counter.value;
                }
            }
        }
    }

    std::map<std::string, BenchResult> medians;

private:
    static double nanosecondsPer(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e9;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kMicrosecond:
                return 1e3;
            default:
                return 1.0;
        }
    }
};

}  // namespace

std::map<std::string, BenchResult> runBenchmarks(int argc, char** argv, int repetitions,
                                                 double minSeconds) {
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string minTime = "--benchmark_min_time=" + std::to_string(minSeconds);
    // Initialize takes mutable char pointers, hence the casts. The pointers lead into repeat and
    // minTime, which must outlive the call.
    std::vector<char*> args = {argv[0], const_cast<char*>(repeat.c_str()),
                               const_cast<char*>(minTime.c_str()),
                               const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                               const_cast<char*>("--benchmark_report_aggregates_only=true")};
    for (int i = 1; i < argc; ++i) {
        args.push_back(argv[i]);  // later options win
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.medians;
}

namespace {

// Counts the calling thread only: work a batch hands to other threads would not show up.
double threadCpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

double secondsFor(Batch batch, long iterations) {
    const double start = threadCpuSeconds();
    batch(iterations);
    return threadCpuSeconds() - start;
}

}  // namespace

std::vector<std::vector<double>> timeSideBySide(const std::vector<Batch>& batches, int rounds,
                                                double batchSeconds) {
    // The iteration count that makes the slowest batch last about batchSeconds.
    long iterations = 256;
    // Grows the count fourfold until the slowest batch reaches a quarter of the target, then
    // scales it up. With batchSeconds 0.02, if 65536 iterations take 0.008 s, the count becomes
    // 65536 * 0.02 / 0.008 = 163840. The 2^40 limit ends the loop for batches too quick to
    // measure, and 1e-9 prevents a division by zero.
    for (;;) {
        double slowest = 0;
        for (Batch batch : batches) {
            slowest = std::max(slowest, secondsFor(batch, iterations));
        }
        if (slowest >= batchSeconds / 4 || iterations > (1L << 40)) {
            iterations =
                std::max(256L, long(double(iterations) * batchSeconds / std::max(slowest, 1e-9)));
            break;
        }
        iterations *= 4;
    }

    const size_t n = batches.size();
    std::vector<std::vector<double>> times(n);
    for (int round = -1; round < rounds; ++round) {
        for (size_t step = 0; step < n; ++step) {
            // Round r starts with batch r mod n and runs forward on even rounds, backward on
            // odd ones, so that every batch is as often first, last or next to each other.
            const size_t shift = size_t(round + 1) % n;
            // With three batches, round 0 runs 1, 2, 0, round 1 runs 2, 1, 0 and round 2 runs 0,
            // 1, 2. Adding n before subtracting step keeps the unsigned value from wrapping.
            const size_t b = (round % 2 == 0) ? (shift + step) % n : (shift + n - step) % n;
            const double seconds = secondsFor(batches[b], iterations);
            if (round >= 0) {
                times[b].push_back(1e9 * seconds / double(iterations));
            }
        }
    }
    return times;
}

// Takes a copy because sorting would destroy the round order that medianRatio pairs by. An even
// count averages the middle two: 1, 2, 3, 10 gives 2.5.
double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Pairs times by round index and ignores unpaired rounds. Ours 10, 20, 12 against 10, 10, 12 gives
// ratios 1, 2, 1 and so 1, where dividing the medians would give 1.2.
double medianRatio(const std::vector<double>& ours, const std::vector<double>& reference) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
        ratios.push_back(ours[i] / reference[i]);
    }
    return median(ratios);
}
