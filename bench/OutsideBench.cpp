// OutsideBench: what the outside view costs per frame (app/outside/OutsideView.h).
//
// A frame of the outside view is what tarnik_outside draws in its second window after
// each frame of the program: the outside camera's check whether the program's camera has
// left its view (OutsideCamera::follow), then drawOutsideView. The program's own module
// and the outside view are compiled in, in a window opened as tarnik's main() opens it,
// under a private Xvfb; each frame a left drag step has moved the program's camera, so
// that follow() has a new camera to check every time. Beside it, as the reference, the
// program's own frame for the same drag step (as FrameBench's frame_real_driver):
//
//   outside_real_driver  the outside frame through the real driver (Mesa's llvmpipe),
//                        glFinish() waiting until it is drawn; CPU time of the process
//   program_real_driver  the program's frame, the same way
//   outside_our_code     the outside frame with every GL call switched off (a GlRecorder
//                        that passes nothing on): our code alone
//
// The rows: the outside frame beside the program's (it draws the same scene and the camera
// in it, so about as much, and at most twice), our code's part of it, and its heap
// allocations (none).
#include "App.h"
#include "BenchReport.h"
#include "CountingNew.h"
#include "GlRecorder.h"
#include "GlWindow.h"
#include "OutsideView.h"

#include "TarnikWindow.h"
#include "VirtualDisplay.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <thread>
#include <unistd.h>

namespace {

OutsideCamera outside;

void outsideFrame() {
    const SeenCamera seen = SeenCamera::ofProgram();
    outside.follow(seen);
    drawOutsideView(outside, seen);
}

void outside_real_driver(benchmark::State& state) {
    Drag drag;
    drag.start();
    long before = allocations;
    for (auto _ : state) {
        state.PauseTiming();
        drag.step();
        state.ResumeTiming();
        outsideFrame();
        glFinish();
    }
    countAllocations(state, before);
}

void program_real_driver(benchmark::State& state) {
    Drag drag;
    drag.start();
    for (auto _ : state) {
        state.PauseTiming();
        drag.step();
        state.ResumeTiming();
        display();
        glFinish();
    }
}

void outside_our_code(benchmark::State& state) {
    GlRecorder noDriver;
    noDriver.passOn = false;
    noDriver.keep = false;
    Drag drag;
    drag.start();
    long before = allocations;
    for (auto _ : state) {
        state.PauseTiming();
        drag.step();
        state.ResumeTiming();
        outsideFrame();
    }
    countAllocations(state, before);
}

BENCHMARK(outside_real_driver)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(program_real_driver)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(outside_our_code)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    VirtualDisplay xvfb;
    // init() reads the shaders from the working directory, like tarnik.
    if (chdir(TARNIK_BUILD_DIR) != 0) {
        std::perror(TARNIK_BUILD_DIR);
        return 1;
    }
    withoutStdout([&] {
        openTarnikWindow();
        outside.reset(SeenCamera::ofProgram(), 1.0);
    });

    std::map<std::string, BenchResult> results = runBenchmarks(argc, argv, 9, 0.3);
    const BenchResult& view = results["outside_real_driver"];
    const BenchResult& program = results["program_real_driver"];
    const BenchResult& ours = results["outside_our_code"];
    const double ratio = view.cpuNs / program.cpuNs;
    printRow("outside view: a frame beside the program's (CPU)",
             format(view.cpuNs / 1000.0, 1, "us"), format(program.cpuNs / 1000.0, 1, "us"),
             format(ratio, 3, "x"), "<= 2 x", ratio <= 2.0 ? "yes" : "no");
    const double share = 100.0 * ours.cpuNs / view.cpuNs;
    printRow("outside view: our code's share of its frame (CPU)",
             format(ours.cpuNs / 1000.0, 2, "us"), format(view.cpuNs / 1000.0, 1, "us"),
             format(share, 3, "%"), "<= 5 %", share <= 5.0 ? "yes" : "no");
    const double ourAllocations = ours.counters.at("allocs_per_frame");
    printRow("outside view: heap allocations per frame by our code", format(ourAllocations, 2), "-",
             "-", "0", ourAllocations == 0.0 ? "yes" : "no");

    // Close freeglut's connection while the X server still runs; its exit handler would
    // otherwise find the server gone and end with status 1.
    glutExit();
    return 0;
}
