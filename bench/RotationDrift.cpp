// rotation_drift: how far viewRotation drifts from a rotation.
//
// Every arrow, Insert or Page Up key press multiplies viewRotation by one more
// rotation matrix, and so does every step of a left (tumble) drag. By design
// it is never re-orthonormalised: only r rebuilds it from VPN and VUP. Each
// product rounds to single precision, so the rows slowly stop being unit
// length and perpendicular. This program measures by how much, as
//
//     max over i, j of |(R R^T - I)[i][j]|   (upper 3 x 3 block, in double)
//
// which is 0 for an exact rotation; a value e means that lengths in the
// picture are off by about e / 2 and right angles by about e radians.
//
// It runs the application's own code: app/main.cpp is compiled in (see
// App.h) and its keySpecial(), mouse() and motion() are called
// directly, exactly as GLUT would call them. Those end with
// glutPostRedisplay(), which needs no window here: a GlRecorder (tools/
// GlRecorder.h) that passes nothing on takes the call. No display and no GL
// context are needed.
//
// Three sequences, each from the start rotation and seeded, so that every run
// gives the same figures:
//   - the Right arrow 100,000 times (the same rotation over and over);
//   - 100,000 key presses drawn at random from the six rotation keys;
//   - a left drag of 100,000 motion steps, each 1 to 3 pixels in a random
//     direction (a tumble per step).
#include "App.h"
#include "BenchReport.h"
#include "GlRecorder.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

double orthonormalityError(const mat4& r) {
    double worst = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += double(r[i][k]) * double(r[j][k]);
            }
            worst = std::max(worst, std::fabs(sum - (i == j ? 1.0 : 0.0)));
        }
    }
    return worst;
}

const int Steps = 100000;
const int Checkpoints[] = {1000, 10000, 100000};

// Runs `step` Steps times from the start rotation and reports the error at
// each checkpoint; returns the error at the end.
template <typename Step>
double drift(const char* name, Step step) {
    calcUVN(VPN, VUP);
    std::fprintf(stderr, "%-40s start %.3g", name, orthonormalityError(viewRotation));
    for (int n = 1; n <= Steps; ++n) {
        step();
        for (int checkpoint : Checkpoints) {
            if (n == checkpoint) {
                std::fprintf(stderr, "   after %d: %.3g", n, orthonormalityError(viewRotation));
            }
        }
    }
    std::fprintf(stderr, "\n");
    return orthonormalityError(viewRotation);
}

}  // namespace

int main() {
    GlRecorder noWindow;
    noWindow.passOn = false;
    noWindow.keep = false;
    calcUVN(VPN, VUP);
    const double start = orthonormalityError(viewRotation);

    double rightArrow = drift("Right arrow", [] { keySpecial(GLUT_KEY_RIGHT, 0, 0); });

    std::mt19937 keyRandom(1);
    const int rotationKeys[] = {GLUT_KEY_UP,   GLUT_KEY_DOWN,   GLUT_KEY_RIGHT,
                                GLUT_KEY_LEFT, GLUT_KEY_INSERT, GLUT_KEY_PAGE_UP};
    double randomKeys =
        drift("random rotation keys", [&] { keySpecial(rotationKeys[keyRandom() % 6], 0, 0); });

    std::mt19937 dragRandom(2);
    std::uniform_int_distribution<int> offset(-3, 3);
    int x = 256, y = 256;
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    double tumbles = drift("tumble steps (left drag)", [&] {
        int dx = 0, dy = 0;
        while (dx == 0 && dy == 0) {
            dx = offset(dragRandom);
            dy = offset(dragRandom);
        }
        x += dx;
        y += dy;
        motion(x, y);
    });

    auto scientific = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2e", value);
        return std::string(text);
    };
    auto row = [&](const std::string& what, double error) {
        printRow("drift: max abs(R R^T - I) after 100,000 " + what, scientific(error),
                 scientific(start) + " at start", "-", "(information)", "-");
    };
    row("Right-arrow presses", rightArrow);
    row("random rotation keys", randomKeys);
    row("tumble steps", tumbles);
    return 0;
}
