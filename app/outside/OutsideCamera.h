// OutsideCamera.h: the outside view's own camera, and the program's camera as it shows it.
//
// The outside view draws the scene from a camera of its own that orbits a target point:
// `yaw` turns it about the world's vertical axis, `pitch` lifts it above the ground, and
// it looks at the target from `distance` away. It starts at a three-quarter view from
// the front right and above, far enough out to hold the slab, the car and the whole of
// the program's camera (its eye, its axes and its view volume out to the marker), and
// refits itself to hold them again whenever the program's camera moves out of its view.
// Dragging and the wheel in the outside window turn and zoom it; none of this touches
// the program's camera.
//
// Pure arithmetic with the algebra's types: no GL call, so it is the same on the desktop
// and in the browser.
#ifndef OUTSIDE_CAMERA_H
#define OUTSIDE_CAMERA_H

#include "Kovra.h"

// The program's camera, as App.h describes it: where it is, its axes (the rows u, v, n of
// viewRotation), its view volume and the tumble point it uses.
struct SeenCamera {
    vec4 eye;
    mat4 viewRotation;
    GLfloat fovy = 45.0;   // vertical field of view, degrees
    GLfloat aspect = 1.0;  // its window's width / height
    GLfloat zNear = 0.5;
    GLfloat d = 30.0;  // distance of the marker cube ahead
    int t = 0;         // tumble point: 0 = world origin, 1 = the point d ahead

    // App.h's globals as they are now (an aspect not yet set counts as 1).
    static SeenCamera ofProgram();

    // The tumble point in use: the world origin, or the point d ahead of the eye.
    vec4 tumblePoint() const;
    // Takes the camera's own coordinates to the world's: the eye's place and its axes.
    mat4 toWorld() const;
};

bool operator==(const SeenCamera& a, const SeenCamera& b);
inline bool operator!=(const SeenCamera& a, const SeenCamera& b) { return !(a == b); }

class OutsideCamera {
public:
    static constexpr GLfloat StartYaw = 45.0;    // degrees: from the front right
    static constexpr GLfloat StartPitch = 30.0;  // degrees above the ground
    static constexpr GLfloat Fovy = 45.0;        // its own vertical field of view
    static constexpr GLfloat OrbitFactor = 0.5;  // degrees per pixel of left drag
    static constexpr GLfloat ZoomFactor =
        0.01;  // distance grows by 1 % per pixel of middle drag down
    static constexpr GLfloat WheelFactor = 0.9;  // distance per wheel step towards the scene

    // The start view for this camera of the program, in a window of this aspect.
    void reset(const SeenCamera& camera, GLfloat windowAspect);
    // The window's new shape: the picture keeps its vertical field of view.
    void setAspect(GLfloat windowAspect) { aspect = windowAspect; }
    // Fits the view again, at the same angles, when `camera` has moved and some of it
    // (its eye, the tips of its axes, the marker) is no longer in view.
    void follow(const SeenCamera& camera);

    void orbit(int dx, int dy);  // a left drag by (dx, dy) pixels
    void zoom(int dy);           // a middle drag by dy pixels: down moves away
    void wheel(int steps);       // wheel steps: positive moves closer

    // Where it is, what it looks at, and its matrices.
    vec4 position() const;
    vec4 target() const { return centre; }
    mat4 view() const;
    GLfloat nearPlane() const;
    GLfloat farPlane() const;
    mat4 projection() const;
    GLfloat windowAspect() const { return aspect; }

private:
    void fit(const SeenCamera& camera);  // centre and distance that hold the camera and the scene
    bool inView(const vec4& point) const;

    GLfloat yaw = StartYaw, pitch = StartPitch;
    vec4 centre = vec4(0.0, 0.0, 0.0, 1.0);
    GLfloat radius = 1.0;     // of the sphere that holds everything shown
    GLfloat distance = 10.0;  // from the centre
    GLfloat aspect = 1.0;
    SeenCamera last;  // the program's camera at the last fit or follow
};

// The lengths the outside view draws the program's camera with, in world units.
constexpr GLfloat CameraAxisLength = 5.0;  // the rods u, v and n
constexpr GLfloat CameraAxisRadius = 0.15;
constexpr GLfloat EyeCubeSide = 0.8;

// The inverse of Perspective(fovy, aspect, zNear, zFar): takes the cube of normalised
// device coordinates, -1 to 1 on each axis, back to the view volume in eye coordinates.
mat4 viewVolume(GLfloat fovy, GLfloat aspect, GLfloat zNear, GLfloat zFar);

#endif  // OUTSIDE_CAMERA_H
