// MatrixStack.cpp
#include "MatrixStack.h"

MatrixStack::MatrixStack() { m.push(mat4(1.0)); }

MatrixStack::~MatrixStack() {}

void MatrixStack::loadIdentity() {
    while (!m.empty()) {
        m.pop();
    }
    m.push(mat4(1.0));
}

void MatrixStack::pushMatrix(mat4 mm) { m.push(mm); }

mat4 MatrixStack::popMatrix() {
    // top() is undefined on an empty std::stack and pop() returns nothing, so the test and the
    // copy come first.
    if (m.empty()) {
        return mat4(1.0);
    }
    mat4 top = m.top();
    m.pop();
    return top;
}
