// AlgebraBench: the Kovra algebra against glm, operation by operation.
//
// This file is compiled twice (see CMakeLists.txt): at -O2, what the programs are built
// with by default (RelWithDebInfo), and at -O3 (Release). Each build reports its own rows.
//
// Each operation is timed with Kovra, with glm doing the same job on the same values, and
// with its floor (below), side by side (see timeSideBySide in BenchReport.h): the table
// shows the median over the rounds of the ratio Kovra / glm (below 1 means Kovra is
// faster) and of the ratio floor / glm. glm is used in its default configuration, as a
// program would include it, and only here.
//
// So that no figure can flatter:
//   - the inputs vary from call to call: every call takes its operands from tables of
//     256 different values, indexed by the loop counter, so nothing can be hoisted out of
//     the loop or folded into a constant, and trigonometry sees 256 different angles;
//   - every result is kept: it is written straight into a table of results, which
//     benchmark::DoNotOptimize then marks as read and changed (no copy is made for it),
//     so every call must really compute and store all of its result;
//   - Kovra, glm and the floor read the same values from tables laid out alike and write
//     the same amount.
//
// The floor of an operation is what its fixed arithmetic costs at best: glm's own code
// changed only where our results are fixed to differ from glm's, so that the gap between
// Kovra and the floor is what is left for our code to gain.
//   mat4 * mat4   glm's product with each sum starting at 0.0 as ours do (one more vector
//                 addition per column).
//   mat4 * vec4   our row-major layout with our sums, written with SSE intrinsics: the
//                 four rows loaded whole, multiplied by v and transposed in registers.
//                 The algebra itself uses no intrinsics, so this is a bound, not a goal.
//   RotateX       glm::eulerAngleX with the sine and cosine taken in double precision.
//   Perspective   glm::perspective with the tangent taken in double precision.
//   normalize     the same arithmetic as glm's: glm is the floor.
#include "BenchReport.h"

#include "Kovra.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/euler_angles.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <xmmintrin.h>

#ifndef TARNIK_BENCH_LEVEL
#define TARNIK_BENCH_LEVEL "?"
#endif

namespace {

const unsigned Size = 256;  // values per input table
inline unsigned slot(long i) { return unsigned(i) & (Size - 1); }
// The second operand of a binary operation comes from another place in its table.
inline unsigned otherSlot(long i) { return unsigned(i + 97) & (Size - 1); }

// The inputs, the same values for Kovra and for glm (glm indexes column first).
struct Perspectives {
    float fovy, aspect, zNear, zFar;
};
struct Inputs {
    mat4 matrices[Size];
    glm::mat4 glmMatrices[Size];
    vec4 vectors[Size];
    glm::vec4 glmVectors[Size];
    float angles[Size];  // degrees
    Perspectives perspectives[Size];

    Inputs() {
        std::mt19937 random(20240601);
        std::uniform_real_distribution<float> element(-2.0f, 2.0f), angle(-180.0f, 180.0f),
            fovy(20.0f, 120.0f), aspect(0.5f, 2.5f), zNear(0.05f, 2.0f), depth(10.0f, 1000.0f);
        for (unsigned n = 0; n < Size; ++n) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    matrices[n][i][j] = glmMatrices[n][j][i] = element(random);
                }
                vectors[n][i] = glmVectors[n][i] = element(random);
            }
            angles[n] = angle(random);
            const float near = zNear(random);
            perspectives[n] = {fovy(random), aspect(random), near, near * depth(random)};
        }
    }
};
const Inputs in;

// The results, one table per type; every library writes into the same ones.
mat4 matrixResults[Size];
glm::mat4 glmMatrixResults[Size];
vec4 vectorResults[Size];
glm::vec4 glmVectorResults[Size];

// Runs `iterations` calls of operation(i) with the loop counter i; operation writes its
// result into a results table and returns a reference to it, which is kept.
template <typename Result, typename Operation>
inline void calls(long iterations, Operation operation) {
    for (long i = 0; i < iterations; ++i) {
        Result& result = operation(i);
        benchmark::DoNotOptimize(result);
    }
}

// ---- mat4 * mat4 ----------------------------------------------------------------------

void Kovra_mat4_times_mat4(long n) {
    calls<mat4>(n, [](long i) -> mat4& {
        return matrixResults[slot(i)] = in.matrices[slot(i)] * in.matrices[otherSlot(i)];
    });
}

void glm_mat4_times_mat4(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        return glmMatrixResults[slot(i)] = in.glmMatrices[slot(i)] * in.glmMatrices[otherSlot(i)];
    });
}

// glm's product (column j of a * b is a's columns weighted by column j of b), written out
// column by column as glm does, with each sum starting at 0.0.
inline glm::vec4 columnFromZero(const glm::mat4& a, const glm::vec4& b) {
    return (((glm::vec4(0.0f) + a[0] * b[0]) + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3];
}
inline glm::mat4 productFromZero(const glm::mat4& a, const glm::mat4& b) {
    return glm::mat4(columnFromZero(a, b[0]), columnFromZero(a, b[1]), columnFromZero(a, b[2]),
                     columnFromZero(a, b[3]));
}

void floor_mat4_times_mat4(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        return glmMatrixResults[slot(i)] =
                   productFromZero(in.glmMatrices[slot(i)], in.glmMatrices[otherSlot(i)]);
    });
}

// ---- mat4 * vec4 ----------------------------------------------------------------------

void Kovra_mat4_times_vec4(long n) {
    calls<vec4>(n, [](long i) -> vec4& {
        return vectorResults[slot(i)] = in.matrices[slot(i)] * in.vectors[otherSlot(i)];
    });
}

void glm_mat4_times_vec4(long n) {
    calls<glm::vec4>(n, [](long i) -> glm::vec4& {
        return glmVectorResults[slot(i)] = in.glmMatrices[slot(i)] * in.glmVectors[otherSlot(i)];
    });
}

// Row i times v, component by component, in register i; after the transpose register k
// holds term k of every component, and the sums run k = 0 to 3, as ours do.
void floor_mat4_times_vec4(long n) {
    calls<vec4>(n, [](long i) -> vec4& {
        const GLfloat* m = in.matrices[slot(i)];
        const __m128 v = _mm_loadu_ps(in.vectors[otherSlot(i)]);
        __m128 t0 = _mm_mul_ps(_mm_loadu_ps(m), v);
        __m128 t1 = _mm_mul_ps(_mm_loadu_ps(m + 4), v);
        __m128 t2 = _mm_mul_ps(_mm_loadu_ps(m + 8), v);
        __m128 t3 = _mm_mul_ps(_mm_loadu_ps(m + 12), v);
        _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
        vec4& result = vectorResults[slot(i)];
        _mm_storeu_ps(result, _mm_add_ps(_mm_add_ps(_mm_add_ps(t0, t1), t2), t3));
        return result;
    });
}

// ---- RotateX --------------------------------------------------------------------------

void Kovra_RotateX(long n) {
    calls<mat4>(
        n, [](long i) -> mat4& { return matrixResults[slot(i)] = RotateX(in.angles[slot(i)]); });
}

// What a glm program writes for a rotation about x, given in degrees.
void glm_rotate(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        return glmMatrixResults[slot(i)] = glm::rotate(
                   glm::mat4(1.0f), glm::radians(in.angles[slot(i)]), glm::vec3(1.0f, 0.0f, 0.0f));
    });
}

// glm's closest builder: the matrix straight from the angle, like RotateX.
void glm_eulerAngleX(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        return glmMatrixResults[slot(i)] = glm::eulerAngleX(glm::radians(in.angles[slot(i)]));
    });
}

// glm::eulerAngleX's body, with double-precision sine and cosine; returned by value like
// the others.
inline glm::mat4 eulerAngleXInDouble(float angle) {
    const float c = float(std::cos(double(angle)));
    const float s = float(std::sin(double(angle)));
    return glm::mat4(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f,
                     1.0f);
}

void floor_RotateX(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        return glmMatrixResults[slot(i)] = eulerAngleXInDouble(glm::radians(in.angles[slot(i)]));
    });
}

// ---- Perspective ----------------------------------------------------------------------

void Kovra_Perspective(long n) {
    calls<mat4>(n, [](long i) -> mat4& {
        const Perspectives& p = in.perspectives[slot(i)];
        return matrixResults[slot(i)] = Perspective(p.fovy, p.aspect, p.zNear, p.zFar);
    });
}

void glm_perspective(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        const Perspectives& p = in.perspectives[slot(i)];
        return glmMatrixResults[slot(i)] =
                   glm::perspective(glm::radians(p.fovy), p.aspect, p.zNear, p.zFar);
    });
}

// glm::perspective's body (right-handed, depth -1 to 1), with a double-precision tangent;
// returned by value like the others.
inline glm::mat4 perspectiveInDouble(float fovy, float aspect, float zNear, float zFar) {
    const float tanHalfFovy = float(std::tan(double(fovy / 2.0f)));
    glm::mat4 result(0.0f);
    result[0][0] = 1.0f / (aspect * tanHalfFovy);
    result[1][1] = 1.0f / tanHalfFovy;
    result[2][2] = -(zFar + zNear) / (zFar - zNear);
    result[2][3] = -1.0f;
    result[3][2] = -(2.0f * zFar * zNear) / (zFar - zNear);
    return result;
}

void floor_Perspective(long n) {
    calls<glm::mat4>(n, [](long i) -> glm::mat4& {
        const Perspectives& p = in.perspectives[slot(i)];
        return glmMatrixResults[slot(i)] =
                   perspectiveInDouble(glm::radians(p.fovy), p.aspect, p.zNear, p.zFar);
    });
}

// ---- normalize ------------------------------------------------------------------------

void Kovra_normalize(long n) {
    calls<vec4>(
        n, [](long i) -> vec4& { return vectorResults[slot(i)] = normalize(in.vectors[slot(i)]); });
}

void glm_normalize(long n) {
    calls<glm::vec4>(n, [](long i) -> glm::vec4& {
        return glmVectorResults[slot(i)] = glm::normalize(in.glmVectors[slot(i)]);
    });
}

// One row of the table: ours against a reference, with the floor where there is one.
// The goal is a limit on ours / reference: either a fixed one, or one relative to the
// floor (ours / reference at most floorFactor times floor / reference); neither: for
// information only.
struct Figure {
    std::string operation;
    std::string referenceName;
    Batch ours;
    Batch reference;
    Batch floor;         // nullptr: the reference is the floor
    double goal;         // fixed limit, or 0
    double floorFactor;  // limit relative to the floor, or 0
};

}  // namespace

// algebra_bench [ROUNDS] [BATCH_SECONDS]
int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 51;
    const double batchSeconds = argc > 2 ? std::atof(argv[2]) : 0.002;

    const Figure figures[] = {
        {"mat4 * mat4", "glm", Kovra_mat4_times_mat4, glm_mat4_times_mat4, floor_mat4_times_mat4,
         1.25, 0},
        {"mat4 * vec4", "glm", Kovra_mat4_times_vec4, glm_mat4_times_vec4, floor_mat4_times_vec4,
         1.75, 0},
        {"RotateX", "glm::eulerAngleX", Kovra_RotateX, glm_eulerAngleX, floor_RotateX, 0, 1.10},
        {"RotateX", "glm::rotate", Kovra_RotateX, glm_rotate, floor_RotateX, 0, 0},
        {"Perspective", "glm::perspective", Kovra_Perspective, glm_perspective, floor_Perspective,
         0, 1.10},
        {"normalize vec4", "glm", Kovra_normalize, glm_normalize, nullptr, 0, 1.10},
    };
    for (const Figure& f : figures) {
        std::vector<Batch> batches = {f.ours, f.reference};
        if (f.floor) {
            batches.push_back(f.floor);
        }
        const auto times = timeSideBySide(batches, rounds, batchSeconds);
        const double ratio = medianRatio(times[0], times[1]);
        const double floorRatio = f.floor ? medianRatio(times[2], times[1]) : 1.0;
        std::fprintf(stderr,
                     "%s %-15s vs %-17s ours %6.2f ns, reference %6.2f ns, floor %6.2f ns: "
                     "ratio %.3f, floor %.3f (%d rounds)\n",
                     TARNIK_BENCH_LEVEL, f.operation.c_str(), f.referenceName.c_str(),
                     median(times[0]), median(times[1]),
                     f.floor ? median(times[2]) : median(times[1]), ratio, floorRatio, rounds);
        const std::string figure = std::string("algebra ") + TARNIK_BENCH_LEVEL + ": " +
                                   f.operation + " (vs " + f.referenceName + ")";
        const double limit = f.goal > 0 ? f.goal : f.floorFactor * floorRatio;
        const std::string goal = f.goal > 0          ? "<= " + format(f.goal, 2)
                                 : f.floorFactor > 0 ? "<= " + format(f.floorFactor, 2) + " x floor"
                                                     : "(information)";
        printRow(figure, format(median(times[0]), 2, "ns"), format(median(times[1]), 2, "ns"),
                 format(ratio, 2) + " (floor " + format(floorRatio, 2) + ")", goal,
                 limit > 0 ? (ratio <= limit ? "yes" : "no") : "-");
    }
    return 0;
}
