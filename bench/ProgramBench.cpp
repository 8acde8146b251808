// ProgramBench: tarnik as a whole program, against tarnik_minimal.
//
// Under a private Xvfb, it starts tarnik and the minimal program (see
// MinimalProgram.cpp) in turn, several rounds each, and measures:
//
//   start-up    CPU time of the process (all its threads) from its start to
//               its first frame, read from the process's CPU clock the moment
//               the X server reports that frame (counted with XDamage, see
//               tests/support/XSession.h);
//   memory      its peak resident size (VmHWM) once it has settled after the
//               first frame;
//   idle cost   with both programs started and settled, the CPU time each
//               uses in the next 10 seconds without any input, and the
//               frames each draws meanwhile (there should be none: frames
//               are drawn on demand only).
//
// Medians over the rounds go to the table; every single measurement goes to
// standard error. The first round of each program is a warm-up and is not
// counted: it fills the file cache and Mesa's shader cache for both alike.
//
//     program_bench [--rounds N] [--idle SECONDS]
#include "BenchReport.h"

#include "Process.h"
#include "VirtualDisplay.h"
#include "XSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string file;   // in the build folder
    std::string title;  // of its window
};

// CPU time, user and system, of all threads of a running process.
double cpuSeconds(pid_t pid) {
    clockid_t clock;
    timespec now;
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) {
        throw std::runtime_error("cannot read the CPU clock of process " + std::to_string(pid));
    }
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The peak resident size of a running process, in KiB.
long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// One program started and shown, up to its first frame and settled after it.
struct Started {
    std::unique_ptr<Process> process;
    Window window = 0;
    double startupCpu = 0;  // seconds, at the first frame
    long peakKiB = 0;       // once settled

    Started(XSession& x, const Program& program) {
        const std::string buildDir = TARNIK_BUILD_DIR;
        x.watchNewWindows();
        process = std::make_unique<Process>(std::vector<std::string>{buildDir + "/" + program.file},
                                            buildDir);
        for (double waited = 0; window == 0; waited += 0.01) {
            if (!process->running() || waited > 60) {
                throw std::runtime_error(program.file + " showed no window; its standard error:\n" +
                                         process->stderrText());
            }
            window = x.findWindow(program.title, 0.01);
        }
        if (!x.waitFrames(window, 1, 60)) {
            throw std::runtime_error(program.file + " drew no first frame");
        }
        startupCpu = cpuSeconds(process->pid());
        x.settle(window, 0.3, 30);
        peakKiB = peakResidentKiB(process->pid());
    }
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    double idleSeconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (option == "--idle") {
            idleSeconds = std::atof(argv[i + 1]);
        }
    }

    VirtualDisplay xvfb;
    XSession x;
    const Program tarnik{"tarnik", "Tarnik"};
    const Program minimal{"tarnik_minimal", "Tarnik minimal"};

    std::vector<double> startup[2], peak[2];
    for (int round = 0; round <= rounds; ++round) {
        int index = 0;
        for (const Program* program : {&tarnik, &minimal}) {
            Started run(x, *program);
            run.process->kill();
            std::fprintf(stderr, "round %d %-15s start-up %7.2f ms CPU, peak %6ld KiB%s\n", round,
                         program->file.c_str(), 1e3 * run.startupCpu, run.peakKiB,
                         round == 0 ? " (warm-up)" : "");
            if (round > 0) {
                startup[index].push_back(run.startupCpu);
                peak[index].push_back(double(run.peakKiB));
            }
            ++index;
        }
    }

    // Both at once, side by side so that neither covers the other, then quiet.
    Started idleTarnik(x, tarnik);
    Started idleMinimal(x, minimal);
    x.moveWindow(idleTarnik.window, 0, 0);
    x.moveWindow(idleMinimal.window, 600, 0);
    x.settle(idleTarnik.window, 0.5, 30);
    x.settle(idleMinimal.window, 0.5, 30);
    int framesBefore[2] = {x.frames(idleTarnik.window), x.frames(idleMinimal.window)};
    double cpuBefore[2] = {cpuSeconds(idleTarnik.process->pid()), cpuSeconds(idleMinimal.process->pid())};
    x.framesDuring(idleTarnik.window, idleSeconds);
    double idleCpu[2] = {cpuSeconds(idleTarnik.process->pid()) - cpuBefore[0],
                         cpuSeconds(idleMinimal.process->pid()) - cpuBefore[1]};
    int idleFrames[2] = {x.frames(idleTarnik.window) - framesBefore[0],
                         x.frames(idleMinimal.window) - framesBefore[1]};
    std::fprintf(stderr, "idle %.0f s: tarnik %.3f ms CPU, %d frames; tarnik_minimal %.3f ms CPU, %d frames\n",
                 idleSeconds, 1e3 * idleCpu[0], idleFrames[0], 1e3 * idleCpu[1], idleFrames[1]);

    double startupRatio = median(startup[0]) / median(startup[1]);
    printRow("start-up to first frame, CPU (vs minimal)", format(1e3 * median(startup[0]), 1, "ms"),
             format(1e3 * median(startup[1]), 1, "ms"), format(startupRatio, 2), "<= 1.10",
             startupRatio <= 1.10 ? "yes" : "no");

    const std::string idleName = "idle: CPU in " + format(idleSeconds, 0) + " s without input";
    printRow(idleName, format(1e3 * idleCpu[0], 2, "ms"), format(1e3 * idleCpu[1], 2, "ms"),
             std::to_string(idleFrames[0]) + " frames", "< 10 ms",
             idleCpu[0] < 0.010 ? "yes" : "no");

    double extraMiB = (median(peak[0]) - median(peak[1])) / 1024.0;
    printRow("memory: peak resident size (vs minimal)", format(median(peak[0]) / 1024.0, 1, "MiB"),
             format(median(peak[1]) / 1024.0, 1, "MiB"), format(extraMiB, 2, "MiB more"),
             "<= 2 MiB more", extraMiB <= 2.0 ? "yes" : "no");
    return 0;
}
