// probe.cpp: lets the exercise checker set and read the camera of a running program.
//
// It is linked, next to the unchanged application module, into the probe builds of the
// programs (tarnik_probe, tarnik_start_probe, tarnik_submission_probe), which are compiled
// with TARNIK_OBSERVED: the module's display() then calls observeView() below with the
// view matrix it draws the world through, and init() and main() call observeStartUp() as
// start-up reaches init's call of calcUVN, its call of initGL and the event loop (App.h).
// The probe watches the module's GL and GLUT calls through the one GL recorder
// (GlRecorder.h).
//
// It reports to the file that TARNIK_PROBE_REPORT names, never to the program's own
// standard output or error, each report one whole line written at once (Camera.h gives
// the words):
//   - "started" when glewInit has returned, "set up" when init has reached its call of
//     initGL after its call of calcUVN, "main loop" when main is about to start the event
//     loop: a program that stops on the way tells the checker where, whatever order
//     init() calls its parts in;
//   - one frame line per call of display(): the camera display() found, the view matrix
//     it named, the camera it left, and how many input callbacks had returned before it.
// Before the first frame it sets the camera the case starts from, read from
// TARNIK_PROBE_START. At the main loop it puts its own callbacks in front of the
// module's (the same functions, called exactly as before), so that it knows when each
// input has been handled and when each frame begins and ends, whatever display() does.
// After each frame it gives the camera back as display() found it: what display() does to
// the camera is reported, and blamed, on display() alone.
// Where the checker runs several cases in one start (TARNIK_PROBE_NEXT), it looks for the
// next case every few milliseconds while the program waits for input, and starts it as a
// fresh start of the program would: App.h's globals as at the main loop, then the case's
// start (Camera.h).
#include "App.h"
#include "Camera.h"
#include "GlRecorder.h"
#include "Platform.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

int report = -1;  // the report file, or -1
int frame = 0;
int inputs = 0;  // input callbacks that have returned
bool started = false, setUp = false, mainLoop = false;
bool haveView = false;  // this frame has named its view matrix
mat4 view;
bool reachedCalcUVN = false;  // init has reached its call of calcUVN

void say(const std::string& words) {
    if (report < 0)
        return;
    const std::string line = ProbeReportPrefix + words + "\n";
    // One write for the whole line (the file is opened for appending), so that a reader
    // never sees half a line as a whole one.
    [[maybe_unused]] const ssize_t written = write(report, line.data(), line.size());
}

[[noreturn]] void badStart(const std::string& text) {
    std::fprintf(stderr, "tarnik-probe: cannot read %s \"%s\"\n", ProbeStartVariable, text.c_str());
    std::exit(2);
}

vec4 vector(const double* n) { return vec4(float(n[0]), float(n[1]), float(n[2]), float(n[3])); }

// The case's start camera, in the order Camera.h gives.
void setStart(const std::string& text) {
    ProbeStart start;
    if (!ProbeStart::parse(text, start))
        badStart(text);
    if (start.haveEye)
        eye = vector(start.eye.data());
    if (start.haveRotation)
        for (int row = 0; row < 4; ++row)
            viewRotation[row] = vector(start.rotation.data() + 4 * row);
    if (start.haveT)
        t = start.t;
    if (start.haveCalcUVN)
        calcUVN(vector(start.VPN.data()), vector(start.VUP.data()));
}

// The globals of App.h a case may change, all but the window's aspect (the window stays)
// and the GL objects: kept at the main loop, given back before each case handed over.
struct AppGlobals {
    vec4 eyeStart, eye, VPN, VUP;
    mat4 viewRotation;
    float alpha;
    GLint action;
    int xStart, yStart, t;
    Car car;
    GLfloat d, fovy, zNear, zFar;

    static AppGlobals now() {
        return {::eyeStart, ::eye, ::VPN, ::VUP, ::viewRotation, ::alpha, ::action, ::xStart,
                ::yStart,   ::t,   ::car, ::d,   ::fovy,         ::zNear, ::zFar};
    }
    void giveBack() const {
        ::eyeStart = eyeStart;
        ::eye = eye;
        ::VPN = VPN;
        ::VUP = VUP;
        ::viewRotation = viewRotation;
        ::alpha = alpha;
        ::action = action;
        ::xStart = xStart;
        ::yStart = yStart;
        ::t = t;
        ::car = car;
        ::d = d;
        ::fovy = fovy;
        ::zNear = zNear;
        ::zFar = zFar;
    }
};

void copyCamera(std::array<double, 4>& e, std::array<double, 16>& r) {
    for (int i = 0; i < 4; ++i)
        e[i] = eye[i];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            r[4 * row + column] = viewRotation[row][column];
}

// "main loop", once: at the point of the first frame, or at glutMainLoop in a program
// that names no such point (a main.cpp from before the points of start-up).
void sayMainLoop() {
    if (!mainLoop) {
        mainLoop = true;
        say("main loop");
    }
}

// The probe's own callbacks: the module's, and a count or a report around them.
void probeDisplay() {
    const vec4 eyeBefore = eye;
    const mat4 rotationBefore = viewRotation;
    CameraState s;
    copyCamera(s.eye, s.rotation);
    haveView = false;
    display();
    s.haveView = haveView;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            s.view[4 * row + column] = view[row][column];
    s.haveAfter = true;
    copyCamera(s.eyeAfter, s.rotationAfter);
    say(frameWords(++frame, inputs, s));
    eye = eyeBefore;
    viewRotation = rotationBefore;
}
void probeKeyboard(unsigned char key, int x, int y) {
    keyboard(key, x, y);
    ++inputs;
}
void probeSpecial(int key, int x, int y) {
    keySpecial(key, x, y);
    ++inputs;
}
void probeMouse(int button, int state, int x, int y) {
    mouse(button, state, x, y);
    ++inputs;
}
void probeMotion(int x, int y) {
    motion(x, y);
    ++inputs;
}

// The cases handed over: the file TARNIK_PROBE_NEXT names, read as it grows.
int next = -1;
std::string nextPending;  // read, not yet a whole line or not yet taken
const AppGlobals* atMainLoop = nullptr;
const unsigned NextPollMs = 2;

// Starts the next case once it is there and the one before has had all its input.
void takeNext() {
    char buffer[4096];
    for (ssize_t n; (n = read(next, buffer, sizeof buffer)) > 0;)
        nextPending.append(buffer, size_t(n));
    const size_t end = nextPending.find('\n');
    if (end == std::string::npos)
        return;
    ProbeNext n;
    if (!ProbeNext::parse(nextPending.substr(0, end), n))
        badStart(nextPending.substr(0, end));
    if (inputs < n.inputs)
        return;
    nextPending.erase(0, end + 1);
    atMainLoop->giveBack();
    frame = 0;
    inputs = 0;
    setenv(ProbeStartVariable, n.start.c_str(), 1);
    say("case " + std::to_string(n.number));
    setStart(n.start);
    glutPostRedisplay();
}

void pollNext(int) {
    takeNext();
    glutTimerFunc(NextPollMs, pollNext, 0);
}

void onCall(const RecordedCall& call) {
    if (call.kind == RecordedCall::GlewInit && !started) {
        started = true;
        say("started");
    } else if (call.kind == RecordedCall::MainLoop) {
        // Said first: a call of calcUVN for the start that stops is not init's.
        sayMainLoop();
        atMainLoop = new AppGlobals(AppGlobals::now());
        if (const char* start = std::getenv(ProbeStartVariable))
            setStart(start);
        if (const char* path = std::getenv(ProbeNextVariable)) {
            next = open(path, O_RDONLY | O_CLOEXEC);
            if (next >= 0)
                glutTimerFunc(NextPollMs, pollNext, 0);
        }
        Platform::displayFunc(probeDisplay);  // behind the window-size guard, as display is
        glutKeyboardFunc(probeKeyboard);
        glutSpecialFunc(probeSpecial);
        glutMouseFunc(probeMouse);
        Platform::motionFunc(probeMotion);
    }
}

// Made before main runs, so that it sees every call the program makes; keeps none.
struct Probe {
    GlRecorder recorder;
    Probe() {
        if (const char* path = std::getenv(ProbeReportVariable))
            report = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
        recorder.keep = false;
        recorder.onCall = onCall;
    }
} probe;

}  // namespace

void observeView(const mat4& v) {
    view = v;
    haveView = true;
}

// Start-up as the application names it: init is "started" up to the end of its call of
// calcUVN, and "set up" once it reaches initGL after that, whatever order it calls them in.
void observeStartUp(StartUp point) {
    if (point == StartUp::CalcUVN) {
        reachedCalcUVN = true;
    } else if (point == StartUp::InitGL && reachedCalcUVN && !setUp) {
        setUp = true;
        say("set up");
    } else if (point == StartUp::FirstFrame) {
        sayMainLoop();
    }
}
