// ProgramBench: tarnik as a whole program, against tarnik_minimal and tarnik_triangle.
//
// tarnik_minimal (MinimalProgram.cpp) issues tarnik's own GL calls, start-up and frame,
// from constants: the same shader program, the same vertex data, the same matrices and
// draws, nothing computed. Whatever tarnik spends beyond it is spent by our own code.
// tarnik_triangle (TriangleProgram.cpp) draws one triangle, to show the scale: what the
// driver spends on tarnik's scene at all.
//
// Under a private Xvfb, it starts the programs in turn, several rounds each, and measures:
//
//   start-up    CPU time of the process (all its threads, so llvmpipe's too) from its
//               start to its first frame, read from the process's CPU clock the moment
//               the X server reports that frame (counted with XDamage, see
//               tools/XSession.h). Twice: with Mesa's shader cache as it is (warm
//               after the first start: what a user sees from the second start on), and
//               with the cache disabled (MESA_SHADER_CACHE_DISABLE=true: every shader
//               compiled from scratch, what a fresh machine sees at the first start);
//   memory      its peak resident size (VmHWM) once it has settled after the first frame;
//   frame       with tarnik and tarnik_minimal both running, the CPU time of one redrawn
//               frame: the window is exposed (XClearArea), GLUT calls display(), and the
//               next expose is sent once that frame has arrived, 50 frames per program and
//               round;
//   idle cost   with both started and settled, the CPU time each uses in the next 10
//               seconds without any input, and the frames each draws meanwhile (there
//               should be none: frames are drawn on demand only).
//
// Ratios are taken within each round, where the programs ran one straight after the other
// (in another order from round to round), and the table shows their medians over the
// rounds; every single measurement goes to standard error. Round 0 is a warm-up and is not
// counted: it fills the file cache and Mesa's shader cache for all programs alike.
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
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>  // after the others: its macros (True, None, ...) would clash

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

// One program started and shown, up to its first frame and settled after it.
//
// Each start has an X connection of its own, which counts the frames of the new window
// only. (The X server hands the identifiers of an ended program's windows out again; one
// connection for all starts would find the count of an earlier window under the same
// identifier and take its first frame for the new window's.)
struct Started {
    std::unique_ptr<XSession> x = std::make_unique<XSession>();
    std::unique_ptr<Process> process;
    Window window = 0;
    double startupCpu = 0;  // seconds, at the first frame
    long peakKiB = 0;       // once settled

    explicit Started(const Program& program, const Process::Environment& environment = {}) {
        const std::string buildDir = TARNIK_BUILD_DIR;
        x->watchNewWindows();
        process = std::make_unique<Process>(std::vector<std::string>{buildDir + "/" + program.file},
                                            buildDir, environment);
        for (double waited = 0; window == 0; waited += 0.01) {
            if (!process->running() || waited > 60) {
                throw std::runtime_error(program.file + " showed no window; its standard error:\n" +
                                         process->stderrText());
            }
            window = x->findWindow(program.title, 0.01);
        }
        if (!x->waitFrames(window, 1, 60)) {
            throw std::runtime_error(program.file + " drew no first frame");
        }
        startupCpu = cpuSeconds(process->pid());
        x->settle(window, 0.3, 30);
        peakKiB = peakResidentKiB(process->pid());
    }

    // Ends the program and waits until the X server has destroyed its window, so that the
    // next start of the same program cannot find the old window.
    void stop() {
        process->kill();
        XWindowAttributes attributes;
        for (double waited = 0; XGetWindowAttributes(x->display(), window, &attributes) != 0;
             waited += 0.01) {
            if (waited > 10) {
                throw std::runtime_error("a window stayed after its program had ended");
            }
            usleep(10000);
        }
    }
};

// The CPU time of one redrawn frame: `frames` exposes, each sent once the frame of the
// one before has arrived.
double frameCpu(const Started& program, int frames) {
    XSession& x = *program.x;
    const double before = cpuSeconds(program.process->pid());
    for (int i = 0; i < frames; ++i) {
        const int seen = x.frames(program.window);
        XClearArea(x.display(), program.window, 0, 0, 0, 0, True);
        if (!x.waitFrames(program.window, seen + 1, 10)) {
            throw std::runtime_error("no frame after an expose");
        }
    }
    return (cpuSeconds(program.process->pid()) - before) / frames;
}

// Round r runs the items from r mod n on, forward on even rounds and backward on odd ones.
std::vector<int> orderOfRound(int round, int n) {
    std::vector<int> order;
    for (int step = 0; step < n; ++step) {
        order.push_back(round % 2 == 0 ? (round + step) % n : (round + n - step) % n);
    }
    return order;
}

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
    enum { Tarnik, Minimal, Triangle, ProgramCount };
    const Program programs[ProgramCount] = {{"tarnik", "Tarnik"},
                                            {"tarnik_minimal", "Tarnik minimal"},
                                            {"tarnik_triangle", "Tarnik triangle"}};
    const Process::Environment cacheWarm = {};
    const Process::Environment cacheDisabled = {{"MESA_SHADER_CACHE_DISABLE", "true"}};

    // startup[cache][program][round], peak[program][round]
    std::vector<double> startup[2][ProgramCount], peak[ProgramCount];
    for (int round = 0; round <= rounds; ++round) {
        for (int cache = 0; cache < 2; ++cache) {
            for (int index : orderOfRound(round, ProgramCount)) {
                const Program& program = programs[index];
                Started run(program, cache == 0 ? cacheWarm : cacheDisabled);
                run.stop();
                std::fprintf(
                    stderr,
                    "round %d %-15s shader cache %-8s start-up %7.2f ms CPU, peak %6ld KiB%s\n",
                    round, program.file.c_str(), cache == 0 ? "warm" : "disabled",
                    1e3 * run.startupCpu, run.peakKiB, round == 0 ? " (warm-up)" : "");
                if (round > 0) {
                    startup[cache][index].push_back(run.startupCpu);
                    if (cache == 0) {
                        peak[index].push_back(double(run.peakKiB));
                    }
                }
            }
        }
    }

    // tarnik and tarnik_minimal at once, side by side so that neither covers the other.
    Started shownTarnik(programs[Tarnik]);
    Started shownMinimal(programs[Minimal]);
    Started* shown[2] = {&shownTarnik, &shownMinimal};
    shownTarnik.x->moveWindow(shownTarnik.window, 0, 0);
    shownMinimal.x->moveWindow(shownMinimal.window, 600, 0);
    for (Started* program : shown) {
        program->x->settle(program->window, 0.5, 30);
    }

    const int framesPerRound = 50;
    std::vector<double> frame[2];
    for (int round = 0; round <= rounds; ++round) {
        for (int index : orderOfRound(round, 2)) {
            const double cpu = frameCpu(*shown[index], framesPerRound);
            std::fprintf(stderr, "round %d %-15s redrawn frame %7.3f ms CPU%s\n", round,
                         programs[index].file.c_str(), 1e3 * cpu, round == 0 ? " (warm-up)" : "");
            if (round > 0) {
                frame[index].push_back(cpu);
            }
        }
    }

    int framesBefore[2], idleFrames[2];
    double cpuBefore[2], idleCpu[2];
    for (int i = 0; i < 2; ++i) {
        shown[i]->x->settle(shown[i]->window, 0.5, 30);
    }
    for (int i = 0; i < 2; ++i) {
        framesBefore[i] = shown[i]->x->frames(shown[i]->window);
        cpuBefore[i] = cpuSeconds(shown[i]->process->pid());
    }
    usleep(useconds_t(idleSeconds * 1e6));
    for (int i = 0; i < 2; ++i) {
        idleCpu[i] = cpuSeconds(shown[i]->process->pid()) - cpuBefore[i];
        idleFrames[i] = shown[i]->x->frames(shown[i]->window) - framesBefore[i];
    }
    std::fprintf(
        stderr,
        "idle %.0f s: tarnik %.3f ms CPU, %d frames; tarnik_minimal %.3f ms CPU, %d frames\n",
        idleSeconds, 1e3 * idleCpu[0], idleFrames[0], 1e3 * idleCpu[1], idleFrames[1]);

    const char* cacheName[2] = {"shader cache warm", "shader cache disabled"};
    for (int cache = 0; cache < 2; ++cache) {
        const auto& times = startup[cache];
        const double ratio = medianRatio(times[Tarnik], times[Minimal]);
        printRow(std::string("start-up to first frame, CPU, ") + cacheName[cache] + " (vs minimal)",
                 format(1e3 * median(times[Tarnik]), 1, "ms"),
                 format(1e3 * median(times[Minimal]), 1, "ms"), format(ratio, 2), "<= 1.10",
                 ratio <= 1.10 ? "yes" : "no");
    }
    for (int cache = 0; cache < 2; ++cache) {
        const auto& times = startup[cache];
        printRow(
            std::string("start-up to first frame, CPU, ") + cacheName[cache] + " (vs one triangle)",
            format(1e3 * median(times[Tarnik]), 1, "ms"),
            format(1e3 * median(times[Triangle]), 1, "ms"),
            format(medianRatio(times[Tarnik], times[Triangle]), 2), "(information)", "-");
    }

    const double frameRatio = medianRatio(frame[0], frame[1]);
    printRow("frame: a redrawn frame, CPU (vs minimal)", format(1e3 * median(frame[0]), 2, "ms"),
             format(1e3 * median(frame[1]), 2, "ms"), format(frameRatio, 2), "<= 1.10",
             frameRatio <= 1.10 ? "yes" : "no");

    const std::string idleName = "idle: CPU in " + format(idleSeconds, 0) + " s without input";
    printRow(idleName, format(1e3 * idleCpu[0], 2, "ms"), format(1e3 * idleCpu[1], 2, "ms"),
             std::to_string(idleFrames[0]) + " frames", "< 10 ms",
             idleCpu[0] < 0.010 && idleFrames[0] == 0 ? "yes" : "no");

    for (int reference : {Minimal, Triangle}) {
        const double extraMiB = (median(peak[Tarnik]) - median(peak[reference])) / 1024.0;
        const bool minimal = reference == Minimal;
        printRow(std::string("memory: peak resident size (vs ") +
                     (minimal ? "minimal)" : "one triangle)"),
                 format(median(peak[Tarnik]) / 1024.0, 1, "MiB"),
                 format(median(peak[reference]) / 1024.0, 1, "MiB"),
                 format(extraMiB, 2, "MiB more"), minimal ? "<= 2 MiB more" : "(information)",
                 minimal ? (extraMiB <= 2.0 ? "yes" : "no") : "-");
    }
    return 0;
}
