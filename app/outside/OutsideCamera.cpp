// OutsideCamera.cpp: the outside view's orbiting camera (see OutsideCamera.h).
#include "OutsideCamera.h"

#include "App.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

SeenCamera SeenCamera::ofProgram() {
    SeenCamera c;
    c.eye = ::eye;
    c.viewRotation = ::viewRotation;
    c.fovy = ::fovy;
    c.aspect = ::aspect > 0 ? ::aspect : 1.0f;  // reshape has not run yet
    c.zNear = ::zNear;
    c.d = ::d;
    c.t = ::t;
    return c;
}

vec4 SeenCamera::tumblePoint() const {
    if (t == 0)
        return vec4(0.0, 0.0, 0.0, 1.0);
    vec4 p = eye - d * viewRotation[2];  // as motion() finds it
    p.w = 1.0;
    return p;
}

// The columns of the camera's rotation part are the rows u, v, n: its own x, y and z
// axes, as the world sees them.
mat4 SeenCamera::toWorld() const { return Translate(eye) * transpose(viewRotation); }

bool operator==(const SeenCamera& a, const SeenCamera& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.eye[i] != b.eye[i])
            return false;
        for (int j = 0; j < 4; ++j)
            if (a.viewRotation[i][j] != b.viewRotation[i][j])
                return false;
    }
    return a.fovy == b.fovy && a.aspect == b.aspect && a.zNear == b.zNear && a.d == b.d &&
           a.t == b.t;
}

mat4 viewVolume(GLfloat fovy, GLfloat aspect, GLfloat zNear, GLfloat zFar) {
    // Perspective() is [ a 0 0 0 ; 0 b 0 0 ; 0 0 A B ; 0 0 -1 0 ]: x and y are scaled, and
    // (z, w) becomes (A z + B w, -z). Undone: z = -w', w = (z' + A w') / B.
    const mat4 p = Perspective(fovy, aspect, zNear, zFar);
    mat4 inverse(0.0);
    inverse[0][0] = 1 / p[0][0];
    inverse[1][1] = 1 / p[1][1];
    inverse[2][3] = -1;
    inverse[3][2] = 1 / p[2][3];
    inverse[3][3] = p[2][2] / p[2][3];
    return inverse;
}

namespace {

// The points of the program's camera that must stay in view: its eye, the tips of its
// three axes and the marker cube.
std::array<vec4, 5> cameraPoints(const SeenCamera& c) {
    const mat4 toWorld = c.toWorld();
    return {
        c.eye,
        toWorld * vec4(CameraAxisLength, 0.0, 0.0, 1.0),
        toWorld * vec4(0.0, CameraAxisLength, 0.0, 1.0),
        toWorld * vec4(0.0, 0.0, CameraAxisLength, 1.0),
        toWorld * vec4(0.0, 0.0, -c.d, 1.0),
    };
}

vec4 homogeneous(const vec4& p) { return p.w != 0 ? p / p.w : p; }

}  // namespace

void OutsideCamera::reset(const SeenCamera& camera, GLfloat windowAspect) {
    aspect = windowAspect;
    yaw = StartYaw;
    pitch = StartPitch;
    fit(camera);
}

void OutsideCamera::fit(const SeenCamera& camera) {
    last = camera;
    // The slab, with room above it for the car, then the camera and the corners of its
    // view volume, from the near plane to the marker's distance.
    std::vector<vec4> points;
    for (GLfloat x : {-10.0f, 10.0f})
        for (GLfloat y : {-0.2f, 3.0f})
            for (GLfloat z : {-10.0f, 10.0f})
                points.push_back(vec4(x, y, z, 1.0));
    for (const vec4& p : cameraPoints(camera))
        points.push_back(p);
    const mat4 volume =
        camera.toWorld() * viewVolume(camera.fovy, camera.aspect, camera.zNear, camera.d);
    for (GLfloat x : {-1.0f, 1.0f})
        for (GLfloat y : {-1.0f, 1.0f})
            for (GLfloat z : {-1.0f, 1.0f})
                points.push_back(homogeneous(volume * vec4(x, y, z, 1.0)));

    // A sphere around their bounding box, seen whole.
    vec4 low = points[0], high = points[0];
    for (const vec4& p : points)
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], p[i]);
            high[i] = std::max(high[i], p[i]);
        }
    centre = (low + high) / 2;
    centre.w = 1.0;
    radius = 0;
    for (const vec4& p : points) {
        vec4 offset = p - centre;
        offset.w = 0.0;
        radius = std::max(radius, length(offset));
    }
    const double halfHeight = std::tan(Fovy * DegreesToRadians / 2);
    const double halfAngle = std::atan(halfHeight * std::min(1.0f, aspect));
    distance = GLfloat(radius / std::sin(halfAngle));
}

bool OutsideCamera::inView(const vec4& point) const {
    const vec4 clip = projection() * view() * point;
    return clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w &&
           std::fabs(clip.z) <= clip.w;
}

void OutsideCamera::follow(const SeenCamera& camera) {
    if (camera == last)
        return;
    last = camera;
    for (const vec4& p : cameraPoints(camera))
        if (!inView(p)) {
            fit(camera);
            return;
        }
}

void OutsideCamera::orbit(int dx, int dy) {
    yaw -= dx * OrbitFactor;
    yaw = std::fmod(yaw, 360.0f);
    pitch = std::clamp(pitch + dy * OrbitFactor, -89.0f, 89.0f);
}

void OutsideCamera::zoom(int dy) {
    distance = std::max(1.0f, distance * std::pow(1 + ZoomFactor, GLfloat(dy)));
}

void OutsideCamera::wheel(int steps) {
    distance = std::max(1.0f, distance * std::pow(WheelFactor, GLfloat(steps)));
}

vec4 OutsideCamera::position() const {
    const double y = yaw * DegreesToRadians, p = pitch * DegreesToRadians;
    const vec4 direction(GLfloat(std::cos(p) * std::sin(y)), GLfloat(std::sin(p)),
                         GLfloat(std::cos(p) * std::cos(y)), 0.0);
    return centre + distance * direction;
}

// Turned so that it looks from position() at the centre, with the world's up up.
mat4 OutsideCamera::view() const {
    return Translate(0.0, 0.0, -distance) * RotateX(pitch) * RotateY(-yaw) * Translate(-centre);
}

GLfloat OutsideCamera::nearPlane() const {
    return std::max(0.05f * distance, distance - 1.5f * radius);
}

GLfloat OutsideCamera::farPlane() const { return distance + 2 * radius; }

mat4 OutsideCamera::projection() const {
    return Perspective(Fovy, aspect, nearPlane(), farPlane());
}
