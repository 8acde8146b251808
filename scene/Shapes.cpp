// Shapes.cpp: the shape library.
#include "Shapes.h"

#include "Globals.h"
#include "Outline.h"
#include "Uniforms.h"

namespace {
// The solid in its colour, then its wire twin in black over it, both under
// the model-view matrix the caller uploaded last. The colour uniform holds
// black afterwards.
template <class Solid, class Wire>
void drawWithOutline(Solid& solid, Wire& wire, const vec4& color) {
    uploadColor(color);
    solid.draw();
    uploadColor(black);
    wire.draw();
}
}  // namespace

Shapes::Shapes()
    : myWireCube(),
      myCylinder(36, 0.5, 1.0),
      myWireCylinder(36, 0.5, 1.0),
      myDisk(18, 0.5),
      myWireDisk(18, 0.5),
      mySteiner(40, 40),
      myWireSteiner(20, 20),  // half the solid's resolution: one line cell per 2 x 2 cells
      myCube() {}

Shapes::~Shapes() {}

void Shapes::createVAO(GLint program) {
    GLuint vao[8];
    glGenVertexArrays(8, vao);
    myCylinder.createVAO(vao[0], program);
    myWireCylinder.createVAO(vao[1], program);
    myCube.createVAO(vao[2], program);
    myWireCube.createVAO(vao[3], program);
    myDisk.createVAO(vao[4], program);
    myWireDisk.createVAO(vao[5], program);
    mySteiner.createVAO(vao[6], program);
    myWireSteiner.createVAO(vao[7], program);
}

void Shapes::drawCube(vec4 color) { drawWithOutline(myCube, myWireCube, color); }

void Shapes::drawCylinder(vec4 color) { drawWithOutline(myCylinder, myWireCylinder, color); }

void Shapes::drawDisk(vec4 color) { drawWithOutline(myDisk, myWireDisk, color); }

void Shapes::drawSteiner(vec4 color) { drawWithOutline(mySteiner, myWireSteiner, color); }
