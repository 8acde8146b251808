// OutsideView.cpp: drawing the outside view (see OutsideView.h).
#include "OutsideView.h"

#include "App.h"
#include "MatrixStack.h"
#include "Shapes.h"
#include "Uniforms.h"

namespace {

const GLfloat TumbleMarkSide = 1.6;  // around the unit marker cube

// The world as display() draws it, through the outside camera's view.
void drawWorld(mat4 mv) {
    uploadModelView(mv);
    drawAxes(mv);
    car.drawCar(mv);
    mv = mv * Translate(0.0, -0.1, 0.0);
    mv = mv * Scale(20.0, 0.2, 20.0);
    uploadModelView(mv);
    shapes.drawCube(vec4(0.6, 0.4, 0.3, 1.0));
}

// The rods u, v and n from the origin of mv's frame, the camera's own.
void drawCameraAxes(const mat4& mv) {
    struct Rod {
        mat4 rotation;  // takes the unit tube's y axis to the rod's
        vec4 color;
    };
    const Rod rods[3] = {
        {RotateZ(-90.0), vec4(1.0, 0.0, 0.0, 1.0)},  // u: x, red
        {mat4(1.0), vec4(0.0, 1.0, 0.0, 1.0)},       // v: y, green
        {RotateX(90.0), vec4(0.0, 0.0, 1.0, 1.0)},   // n: z, blue
    };
    for (const Rod& rod : rods) {
        const GLfloat width = 2 * CameraAxisRadius;
        uploadModelView(mv * rod.rotation * Scale(width, CameraAxisLength, width) *
                        Translate(0.0, 0.5, 0.0));
        uploadColor(rod.color);
        shapes.myCylinder.draw();
    }
}

void drawCamera(const mat4& view, const SeenCamera& camera, const CameraColors& colors) {
    const mat4 toWorld = view * camera.toWorld();  // the camera's coordinates to the outside eye's

    uploadModelView(toWorld * Scale(EyeCubeSide, EyeCubeSide, EyeCubeSide));
    shapes.drawCube(colors.eye);
    drawCameraAxes(toWorld);

    // The wire cube's corners are at about +-0.5: twice that is the cube of normalised
    // device coordinates, which the inverse projection takes back to the view volume.
    uploadModelView(toWorld * viewVolume(camera.fovy, camera.aspect, camera.zNear, camera.d) *
                    Scale(2.0, 2.0, 2.0));
    uploadColor(colors.volume);
    shapes.myWireCube.draw();

    // The marker cube, where display() puts it in the camera's coordinates.
    uploadModelView(toWorld * Translate(0.0, 0.0, -camera.d));
    shapes.drawCube(colors.marker);

    uploadModelView(view * Translate(camera.tumblePoint()) *
                    Scale(TumbleMarkSide, TumbleMarkSide, TumbleMarkSide));
    uploadColor(colors.tumblePoint);
    shapes.myWireCube.draw();
}

}  // namespace

const CameraColors ProgramCameraColors = {
    vec4(1.0, 1.0, 0.0, 1.0),  // yellow
    vec4(1.0, 1.0, 1.0, 1.0),  // white
    vec4(1.0, 1.0, 1.0, 1.0),  // white, as display() draws it
    vec4(1.0, 0.0, 1.0, 1.0),  // magenta
};

CameraColors cameraColorsAll(const vec4& color) { return {color, color, color, color}; }

namespace {

// The picture cleared and the world drawn from the outside camera; gives back its view.
mat4 drawWorldFrom(const OutsideCamera& outside) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(projection, 1, GL_TRUE, outside.projection());
    const mat4 view = outside.view();
    mvMatrixStack.loadIdentity();
    drawWorld(view);
    return view;
}

}  // namespace

// Drawn without a list of cameras, so that a frame of the outside view allocates nothing.
void drawOutsideView(const OutsideCamera& outside, const SeenCamera& camera) {
    drawCamera(drawWorldFrom(outside), camera, ProgramCameraColors);
    glBindVertexArray(0);
}

void drawOutsideView(const OutsideCamera& outside, const std::vector<ShownCamera>& cameras) {
    const mat4 view = drawWorldFrom(outside);
    for (const ShownCamera& shown : cameras)
        drawCamera(view, shown.camera, shown.colors);
    glBindVertexArray(0);
}
