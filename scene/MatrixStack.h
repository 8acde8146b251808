// MatrixStack.h: a last-in, first-out store of saved model-view matrices.
//
// The current model-view matrix lives with the drawing code (a mat4 passed
// by reference); the stack only keeps copies to come back to:
//
//     mvMatrixStack.pushMatrix(mv);      // save
//     mv = mv * Translate(...);          // change, upload, draw
//     mv = mvMatrixStack.popMatrix();    // restore
#ifndef MATRIXSTACK_H
#define MATRIXSTACK_H

#include "Kovra.h"

#include <deque>
#include <stack>

class MatrixStack {
public:
    MatrixStack();  // holds one identity matrix
    virtual ~MatrixStack();

    // Empties the stack, then pushes one identity matrix.
    void loadIdentity();
    // Pushes a copy of mm: later changes to the caller's matrix do not reach it.
    void pushMatrix(mat4 mm);
    // Removes the top matrix and returns it. On an empty stack it returns the
    // identity and changes nothing.
    mat4 popMatrix();

private:
    std::stack<mat4, std::deque<mat4>> m;
};

#endif  // MATRIXSTACK_H
