// AlgebraBench: the Kovra algebra against glm, operation by operation.
//
// Each operation is timed twice, once with Kovra and once with glm doing the
// same job on the same values, and the table reports the ratio of the median
// CPU times (Kovra / glm; below 1 means Kovra is faster). glm is used in its
// default configuration, as a program would include it, and only here.
//
// The inputs go through benchmark::DoNotOptimize in every iteration, so the
// compiler can neither fold the operation into a constant nor hoist it out of
// the loop, and the result is kept the same way so that it is really computed.
#include "BenchReport.h"

#include "Kovra.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include <cstdio>
#include <random>

namespace {

// 256 angles in degrees between -180 and 180, the same for both libraries:
// sine and cosine take longer for some arguments than for others.
struct Angles {
    float degrees[256];
    Angles() {
        std::mt19937 random(20240601);
        std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
        for (float& a : degrees) {
            a = angle(random);
        }
    }
    float operator[](unsigned i) const { return degrees[i & 255u]; }
};
const Angles angles;

float element(int i) { return 0.25f * float(i % 7) - 0.6f + 0.01f * float(i); }

mat4 kovraMatrix(int seed) {
    mat4 m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = element(seed + 4 * i + j);
        }
    }
    return m;
}

// The same elements as kovraMatrix: glm indexes column first.
glm::mat4 glmMatrix(int seed) {
    glm::mat4 m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[j][i] = element(seed + 4 * i + j);
        }
    }
    return m;
}

void Kovra_mat4_times_mat4(benchmark::State& state) {
    mat4 a = kovraMatrix(1), b = kovraMatrix(20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        mat4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}

void glm_mat4_times_mat4(benchmark::State& state) {
    glm::mat4 a = glmMatrix(1), b = glmMatrix(20);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        glm::mat4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}

void Kovra_mat4_times_vec4(benchmark::State& state) {
    mat4 a = kovraMatrix(3);
    vec4 v(0.5f, -1.5f, 2.0f, 1.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(v);
        vec4 r = a * v;
        benchmark::DoNotOptimize(r);
    }
}

void glm_mat4_times_vec4(benchmark::State& state) {
    glm::mat4 a = glmMatrix(3);
    glm::vec4 v(0.5f, -1.5f, 2.0f, 1.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(v);
        glm::vec4 r = a * v;
        benchmark::DoNotOptimize(r);
    }
}

void Kovra_RotateX(benchmark::State& state) {
    unsigned i = 0;
    for (auto _ : state) {
        mat4 r = RotateX(angles[i++]);
        benchmark::DoNotOptimize(r);
    }
}

// What a glm program writes for a rotation about x, given in degrees.
void glm_rotate(benchmark::State& state) {
    unsigned i = 0;
    const glm::vec3 xAxis(1.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        glm::mat4 r = glm::rotate(glm::mat4(1.0f), glm::radians(angles[i++]), xAxis);
        benchmark::DoNotOptimize(r);
    }
}

// glm's closest builder: the matrix straight from the angle, like RotateX.
void glm_eulerAngleX(benchmark::State& state) {
    unsigned i = 0;
    for (auto _ : state) {
        glm::mat4 r = glm::eulerAngleX(glm::radians(angles[i++]));
        benchmark::DoNotOptimize(r);
    }
}

void Kovra_Perspective(benchmark::State& state) {
    float fovy = 45.0f, aspect = 1.25f, zNear = 0.5f, zFar = 100.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fovy);
        benchmark::DoNotOptimize(aspect);
        mat4 p = Perspective(fovy, aspect, zNear, zFar);
        benchmark::DoNotOptimize(p);
    }
}

void glm_perspective(benchmark::State& state) {
    float fovy = 45.0f, aspect = 1.25f, zNear = 0.5f, zFar = 100.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fovy);
        benchmark::DoNotOptimize(aspect);
        glm::mat4 p = glm::perspective(glm::radians(fovy), aspect, zNear, zFar);
        benchmark::DoNotOptimize(p);
    }
}

void Kovra_normalize(benchmark::State& state) {
    vec4 v(3.0f, -1.0f, 4.0f, 0.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        vec4 n = normalize(v);
        benchmark::DoNotOptimize(n);
    }
}

void glm_normalize(benchmark::State& state) {
    glm::vec4 v(3.0f, -1.0f, 4.0f, 0.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        glm::vec4 n = glm::normalize(v);
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(Kovra_mat4_times_mat4);
BENCHMARK(glm_mat4_times_mat4);
BENCHMARK(Kovra_mat4_times_vec4);
BENCHMARK(glm_mat4_times_vec4);
BENCHMARK(Kovra_RotateX);
BENCHMARK(glm_rotate);
BENCHMARK(glm_eulerAngleX);
BENCHMARK(Kovra_Perspective);
BENCHMARK(glm_perspective);
BENCHMARK(Kovra_normalize);
BENCHMARK(glm_normalize);

struct Pair {
    const char* figure;
    const char* ours;
    const char* reference;
    bool hasGoal;
};

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, BenchResult> results = runBenchmarks(argc, argv, 15, 0.1);
    std::map<std::string, double> ns;
    for (const auto& [name, result] : results) {
        ns[name] = result.cpuNs;
    }

    const Pair pairs[] = {
        {"algebra: mat4 * mat4 (vs glm)", "Kovra_mat4_times_mat4", "glm_mat4_times_mat4", true},
        {"algebra: mat4 * vec4 (vs glm)", "Kovra_mat4_times_vec4", "glm_mat4_times_vec4", true},
        {"algebra: RotateX (vs glm::rotate)", "Kovra_RotateX", "glm_rotate", true},
        {"algebra: RotateX (vs glm::eulerAngleX)", "Kovra_RotateX", "glm_eulerAngleX", false},
        {"algebra: Perspective (vs glm::perspective)", "Kovra_Perspective", "glm_perspective", true},
        {"algebra: normalize vec4 (vs glm)", "Kovra_normalize", "glm_normalize", true},
    };
    for (const Pair& p : pairs) {
        if (ns.count(p.ours) == 0 || ns.count(p.reference) == 0) {
            continue;  // filtered out on the command line
        }
        double ratio = ns[p.ours] / ns[p.reference];
        printRow(p.figure, format(ns[p.ours], 2, "ns"), format(ns[p.reference], 2, "ns"),
                 format(ratio, 2), p.hasGoal ? "<= 1.00" : "(information)",
                 p.hasGoal ? (ratio <= 1.0 ? "yes" : "no") : "-");
    }
    return 0;
}
