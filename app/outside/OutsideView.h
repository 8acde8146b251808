// OutsideView.h: the outside view, the program's world seen from a camera of its own with
// the program's camera drawn in it.
//
// drawOutsideView draws, into the current GL context and its current viewport, the scene
// of app/main.cpp (the world's axes, the car and the slab) from `outside`, and in it the
// program's camera `camera`:
//   - its eye: a small yellow cube, turned with the camera;
//   - its axes u, v and n: red, green and blue rods of length CameraAxisLength from the eye;
//   - its view volume: white lines, the frustum of its fovy and aspect from zNear out to
//     the marker's distance d;
//   - the marker cube d ahead, white, as the program draws it;
//   - the tumble point in use (the origin, or the point d ahead after t): a magenta wire
//     cube around it.
// It draws with the application's own shader program, shapes and scene (App.h), which
// must be set up in the current context (initGL), and leaves the uniforms "projection",
// "model_view" and "model_color" changed; it clears the colour and depth buffers first and
// does not swap. So it draws in a context the application has set up: the desktop's
// second window (OutsideWindow.cpp) shares the program's. Its glClear clears the whole
// drawing buffer unless a scissor box limits it, as one canvas that shows both views
// would need.
#ifndef OUTSIDE_VIEW_H
#define OUTSIDE_VIEW_H

#include "OutsideCamera.h"

#include <vector>

void drawOutsideView(const OutsideCamera& outside, const SeenCamera& camera);

// The colours a camera is drawn in; its rods u, v and n are red, green and blue whatever
// these are.
struct CameraColors {
    vec4 eye;          // the eye's cube
    vec4 volume;       // the lines of the view volume
    vec4 marker;       // the marker cube
    vec4 tumblePoint;  // the wire cube around the tumble point
};
// Those drawOutsideView above draws the program's camera in: yellow, white, white, magenta.
extern const CameraColors ProgramCameraColors;
// One colour for all four parts: so a picture with two cameras tells them apart.
CameraColors cameraColorsAll(const vec4& color);

// A camera to draw, in its colours.
struct ShownCamera {
    SeenCamera camera;
    CameraColors colors;
};
// The same scene with several cameras in it, each in its own colours, drawn in turn (a
// later one in front where two meet exactly).
void drawOutsideView(const OutsideCamera& outside, const std::vector<ShownCamera>& cameras);

#endif  // OUTSIDE_VIEW_H
