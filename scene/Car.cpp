// Car.cpp: drawing the car through the shape library.
#include "Car.h"

#include "Globals.h"
#include "Uniforms.h"

namespace {
const vec4 bodyColor(0.0, 0.0, 1.0, 1.0);   // blue
const vec4 upperColor(0.5, 0.5, 1.0, 1.0);  // light blue
const vec4 wheelColor(0.5, 0.5, 0.5, 1.0);  // grey
}  // namespace

Car::Car()
    : wheelAngle(0.0), wheelRadius(1.0), xLoc(0.0), cHeight(2.0), cLength(10.0), cWidth(4.0) {}

Car::~Car() {}

void Car::drawCar(mat4& mv) {
    mvMatrixStack.pushMatrix(mv);

    // drawBody leaves the car's Translate(xLoc, 0, 0) applied to mv, so the
    // wheels below are placed in the moved frame and follow the body.
    drawBody(mv);

    // Wheel centres in the car's frame: front right, rear right, rear left,
    // front left (x along the car, z across it).
    const float wheelOffsets[4][2] = {{3.5, 2.4}, {-3.5, 2.4}, {-3.5, -2.4}, {3.5, -2.4}};
    for (const auto& offset : wheelOffsets) {
        mvMatrixStack.pushMatrix(mv);
        mv = mv * Translate(offset[0], 0.0, offset[1]);
        drawWheel(mv);
        mv = mvMatrixStack.popMatrix();
    }

    mv = mvMatrixStack.popMatrix();
}

void Car::drawBody(mat4& mv) {
    mv = mv * Translate(xLoc, 0.0, 0.0);  // before the push: it outlives this call

    // The unit cube stretched into the body, standing on the wheels.
    mvMatrixStack.pushMatrix(mv);
    mv = mv * Translate(0.0, cHeight / 2 + wheelRadius, 0.0) * Scale(cLength, cHeight, cWidth);
    uploadModelView(mv);
    shapes.drawCube(bodyColor);
    mv = mvMatrixStack.popMatrix();

    // The upper box, half as long, on top of the body.
    mvMatrixStack.pushMatrix(mv);
    mv =
        mv * Translate(0.0, 1.5 * cHeight + wheelRadius, 0.0) * Scale(cLength / 2, cHeight, cWidth);
    uploadModelView(mv);
    shapes.drawCube(upperColor);
    mv = mvMatrixStack.popMatrix();
}

void Car::drawWheel(mat4& mv) {
    mvMatrixStack.pushMatrix(mv);

    // Read from the right: spin the unit tube about its own axis (y), scale it
    // to the wheel's radius and the tyre width 0.5, lay the axis along z (the
    // car's width) and lift it so the tyre touches the ground y = 0.
    mv = mv * Translate(0.0, wheelRadius, 0.0) * RotateX(90.0) *
         Scale(2 * wheelRadius, 0.5, 2 * wheelRadius) * RotateY(wheelAngle);
    uploadModelView(mv);
    shapes.drawCylinder(wheelColor);

    // One disk on each end face of the tyre, turning with it.
    mv = mv * Translate(0.0, 0.5, 0.0);
    uploadModelView(mv);
    shapes.drawDisk(wheelColor);
    mv = mv * Translate(0.0, -1.0, 0.0);
    uploadModelView(mv);
    shapes.drawDisk(wheelColor);

    mv = mvMatrixStack.popMatrix();
}
