// Shapes.cpp: the shape library.
#include "Shapes.h"

#include "Globals.h"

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

void Shapes::drawCube(vec4 color) {
    glUniform4fv(model_color, 1, color);
    myCube.draw();
    glUniform4fv(model_color, 1, black);
    myWireCube.draw();
}

void Shapes::drawCylinder(vec4 color) {
    glUniform4fv(model_color, 1, color);
    myCylinder.draw();
    glUniform4fv(model_color, 1, black);
    myWireCylinder.draw();
}

void Shapes::drawDisk(vec4 color) {
    glUniform4fv(model_color, 1, color);
    myDisk.draw();
    glUniform4fv(model_color, 1, black);
    myWireDisk.draw();
}

void Shapes::drawSteiner(vec4 color) {
    glUniform4fv(model_color, 1, color);
    mySteiner.draw();
    glUniform4fv(model_color, 1, black);
    myWireSteiner.draw();
}
