// Shapes.h: the shape library, one instance of every primitive mesh.
//
// drawCube, drawCylinder, drawDisk and drawSteiner draw the solid in the
// given colour, then its wire twin in black, both under whatever model-view
// matrix the caller uploaded last. A single primitive can also be drawn on
// its own through the public members (for example shapes.myCylinder.draw()).
#ifndef SHAPES_H
#define SHAPES_H

#include "Kovra.h"

#include "Cube.h"
#include "Cylinder.h"
#include "Disk.h"
#include "Steiner.h"
#include "WireCube.h"
#include "WireCylinder.h"
#include "WireDisk.h"
#include "WireSteiner.h"

class Shapes {
public:
    WireCube myWireCube;
    Cylinder myCylinder;
    WireCylinder myWireCylinder;
    Disk myDisk;
    WireDisk myWireDisk;
    Steiner mySteiner;
    WireSteiner myWireSteiner;
    Cube myCube;

    // Builds all vertex data; makes no GL call, so it can run before a
    // context exists.
    Shapes();
    virtual ~Shapes();

    // Gives each primitive a vertex array object and uploads its data.
    // Needs the linked, current shader program.
    void createVAO(GLint program);

    void drawCube(vec4 color);
    void drawCylinder(vec4 color);
    void drawDisk(vec4 color);
    void drawSteiner(vec4 color);
};

#endif  // SHAPES_H
