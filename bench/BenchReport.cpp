// BenchReport.cpp
#include "BenchReport.h"

#include <cstdio>
#include <iostream>

void printRow(const std::string& figure, const std::string& ours, const std::string& reference,
              const std::string& result, const std::string& goal, const std::string& met) {
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), reference.c_str(),
                result.c_str(), goal.c_str(), met.c_str());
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
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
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
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1.0;
        }
    }
};

}  // namespace

std::map<std::string, BenchResult> runBenchmarks(int argc, char** argv, int repetitions,
                                                double minSeconds) {
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string minTime = "--benchmark_min_time=" + std::to_string(minSeconds);
    std::vector<char*> args = {argv[0], const_cast<char*>(repeat.c_str()), const_cast<char*>(minTime.c_str()),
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
