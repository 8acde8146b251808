// FrameBench: how much of a frame's CPU work is our own code.
//
// A frame here is what a mouse drag causes in the running program: one
// motion() step of a left drag (a tumble) followed by the display() it asks
// for. The program's own motion() and display() are compiled in (see
// App.h), in a window opened as tarnik's main() opens it, under a
// private Xvfb. Two benchmarks time that frame:
//
//   frame_real_driver  every GL and GLUT call goes to the real driver
//                      (Mesa's llvmpipe), and glFinish() waits until the
//                      frame is drawn. CPU time of the whole process, so
//                      that llvmpipe's drawing threads count too.
//   frame_our_code     the same frame with the GL and GLUT calls that
//                      display() and motion() make switched to functions
//                      that do nothing: what is left is our code alone
//                      (matrix products, the matrix stack, the car and the
//                      shape library), including the standard library calls
//                      it makes (sin and cos, the stack's deque).
//
// Our share of the frame is the ratio of the two. Both also count the heap
// allocations made with operator new while the frame runs (our code allocates
// with nothing else); with the GL calls switched off, every one counted is ours.
//
// How the calls are switched off: frame_our_code runs with a GlRecorder
// (tools/GlRecorder.h) that passes nothing on and keeps nothing, so every GL
// and GLUT call of display() and motion() returns at once, with no record
// built and nothing allocated.
#include "App.h"
#include "BenchReport.h"
#include "CountingNew.h"
#include "GlWindow.h"
#include "GlRecorder.h"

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

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void frame_real_driver(benchmark::State& state) {
    Drag drag;
    drag.start();
    long before = allocations;
    for (auto _ : state) {
        drag.step();
        display();
        glFinish();
    }
    countAllocations(state, before);
}

void frame_our_code(benchmark::State& state) {
    GlRecorder noDriver;
    noDriver.passOn = false;
    noDriver.keep = false;
    Drag drag;
    drag.start();
    long before = allocations;
    for (auto _ : state) {
        drag.step();
        display();
    }
    countAllocations(state, before);
}

BENCHMARK(frame_real_driver)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_our_code)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    VirtualDisplay xvfb;
    // init() reads the shaders from the working directory, like tarnik.
    if (chdir(TARNIK_BUILD_DIR) != 0) {
        std::perror(TARNIK_BUILD_DIR);
        return 1;
    }
    withoutStdout([&] { openTarnikWindow(); });

    std::map<std::string, BenchResult> results = runBenchmarks(argc, argv, 9, 0.3);
    const BenchResult& whole = results["frame_real_driver"];
    const BenchResult& ours = results["frame_our_code"];
    double share = 100.0 * ours.cpuNs / whole.cpuNs;
    printRow("frame: our code's share of a drag frame (CPU)", format(ours.cpuNs / 1000.0, 2, "us"),
             format(whole.cpuNs / 1000.0, 1, "us"), format(share, 3, "%"), "<= 5 %",
             share <= 5.0 ? "yes" : "no");
    double ourAllocations = ours.counters.at("allocs_per_frame");
    printRow("frame: heap allocations per frame by our code", format(ourAllocations, 2), "-", "-",
             "0", ourAllocations == 0.0 ? "yes" : "no");

    // Close freeglut's connection while the X server still runs; its exit
    // handler would otherwise find the server gone and end with status 1.
    glutExit();
    return 0;
}
