// Car.h: the hierarchical car: a blue body, a light-blue upper box and four
// grey wheels, each a cylinder capped by two disks.
//
// xLoc moves the whole car along x; wheelAngle spins the wheels about their
// axles (degrees). drawCar(mv) draws the car in the frame of mv and gives mv
// back unchanged; the matrix stack ends at the depth it started at.
#ifndef CAR_H
#define CAR_H

#include "Kovra.h"

class Car {
public:
    float wheelAngle;   // degrees
    float wheelRadius;  // also the height of the body's underside
    float xLoc;         // position along x
    float cHeight;      // height of the body and of the upper box
    float cLength;      // length of the body; the upper box is half as long
    float cWidth;       // width of both boxes along z

    Car();
    virtual ~Car();

    void drawCar(mat4& mv);

private:
    void drawBody(mat4& mv);
    void drawWheel(mat4& mv);
};

#endif  // CAR_H
