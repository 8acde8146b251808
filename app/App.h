// App.h: the application's interface, declared once.
//
// app/main.cpp defines everything declared here: the globals of the camera,
// the projection and the mouse, the callbacks GLUT calls, and the camera
// helpers they use. The constants (the step sizes, the controls text) live
// here. Every other program that runs the application's own code (the tests,
// the benchmarks, the exercise kit) compiles against this header and
// declares none of it again.
//
// The scene globals mvMatrixStack, shapes, model_view and model_color are
// declared in Globals.h, which the scene library draws with.
#ifndef APP_H
#define APP_H

#include "Kovra.h"

#include "Car.h"
#include "Controls.h"
#include "Globals.h"

// ---------------------------------------------------------------------------
// Shader program and projection
// ---------------------------------------------------------------------------
extern GLuint program;     // the linked shader program
extern GLuint projection;  // location of the uniform "projection"

extern GLfloat fovy;    // vertical field of view, degrees
extern GLfloat aspect;  // window width / height
extern GLfloat zNear;   // near clipping plane, world units in front of the eye
extern GLfloat zFar;    // far clipping plane, world units in front of the eye

// ---------------------------------------------------------------------------
// Scene
// ---------------------------------------------------------------------------
extern Car car;
extern GLfloat d;  // distance of the marker cube ahead of the camera, world units

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------
extern vec4 eyeStart;      // camera position at start and after reset
extern vec4 eye;           // camera position, world coordinates
extern vec4 VPN;           // view-plane normal: points back at the camera
extern vec4 VUP;           // up vector
extern mat4 viewRotation;  // rows u, v, n: the camera's axes
extern float alpha;        // key step: degrees per turn, world units per move

constexpr double CarStep = 0.17453292519943295;  // pi / 18: world units per f or b press
constexpr float WheelStep = 5.0;                 // degrees of wheel turn per f or b press

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------
enum actions { TUMBLE, TRACK, DOLLY };
extern GLint action;  // the drag chosen by the last button press
extern int xStart;    // window position of the previous mouse event, pixels
extern int yStart;
extern int t;  // tumble point: 0 = world origin, 1 = the point d ahead

constexpr double TumbleFactor = 0.05;  // times 10: half a degree of tumble per pixel
constexpr double PanFactor = 0.05;     // world units per pixel of pan or zoom

// ---------------------------------------------------------------------------
// Functions, in the order main.cpp defines them
// ---------------------------------------------------------------------------
void calcUVN(vec4 VPN, vec4 VUP);  // viewRotation from the two vectors
void drawAxes(mat4& mv);           // three rods of length 30; mv given back unchanged
void display();
void reshape(int width, int height);
void keyboard(unsigned char key, int x, int y);
void keySpecial(int key, int x, int y);
void mouse(int button, int state, int x, int y);
void tumble(mat4 rx, mat4 ry, vec4 tumblePoint);
void motion(int x, int y);
void printControls();  // writes controlsText() to standard output
void initGL();         // the shader program, the shapes and the GL state
void init();           // calcUVN, initGL, printControls

// ---------------------------------------------------------------------------
// Observation points
// ---------------------------------------------------------------------------
// Places where a program that watches the application learns what it needs
// by name: the exercise kit's probe (kit/probe.cpp), the outside view
// (app/outside/OutsideWindow.cpp) and the pages' camera panel
// (web/PageCamera.cpp). Each of them defines every point, as an empty
// function where it needs none. In tarnik and tarnik_start they compile to
// nothing.

// How far start-up has got: init is about to call calcUVN, init is about to
// call initGL, main is about to start the event loop, whose first frame
// comes next.
enum class StartUp { CalcUVN, InitGL, FirstFrame };

#ifdef TARNIK_OBSERVED
void observeView(const mat4& view);  // display: the view matrix the world is drawn through
void observeStartUp(StartUp point);  // init and main: each point as start-up reaches it
#else
inline void observeView(const mat4&) {}
inline void observeStartUp(StartUp) {}
#endif

#endif  // APP_H
