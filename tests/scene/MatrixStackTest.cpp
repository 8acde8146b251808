// MatrixStackTest.cpp: the stack of saved model-view matrices. No GL call.
//
// The stack has no depth query, so the tests see its depth through what
// popMatrix returns: they push marker matrices that are not the identity,
// and an identity coming back means the bottom or an empty stack (on which
// popMatrix returns the identity and changes nothing).
#include "MatrixStack.h"

#include "MatrixTestUtil.h"

#include <vector>

namespace {

const mat4 identity(1.0);
const mat4 A = Translate(1.0, 2.0, 3.0);
const mat4 B = RotateZ(30.0);
const mat4 C = Scale(2.0, 3.0, 4.0);

TEST(MatrixStack, NewStackHoldsOneIdentityAndPopsEmptyAsIdentity) {
    MatrixStack stack;
    EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);
    // Now empty: popping gives the identity and leaves the stack usable.
    EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);
    EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);
    stack.pushMatrix(A);
    EXPECT_PRED_FORMAT2(sameBits, stack.popMatrix(), A);
    EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);
}

TEST(MatrixStack, PopsInReverseOrderOfPushesWithTheValuesAtPushTime) {
    MatrixStack stack;
    mat4 mv = A;
    stack.pushMatrix(mv);
    mv = mv * B;  // the caller changes its matrix after saving it
    stack.pushMatrix(mv);
    const mat4 second = mv;
    mv[0][0] = 99.0;
    EXPECT_PRED_FORMAT2(sameBits, stack.popMatrix(), second);
    EXPECT_PRED_FORMAT2(sameBits, stack.popMatrix(), A);
    EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);  // the bottom

    // The depth has no fixed limit.
    for (int i = 0; i < 100; ++i) {
        stack.pushMatrix(Translate(float(i), 0.0, 0.0));
    }
    for (int i = 99; i >= 0; --i) {
        EXPECT_EQ(stack.popMatrix()[0][3], float(i));
    }
}

// Whatever the depth before, loadIdentity leaves exactly one identity: the
// markers below it are gone.
TEST(MatrixStack, LoadIdentityLeavesDepthOne) {
    struct Start {
        const char* name;
        int pops;                  // taken off the new stack first
        std::vector<mat4> pushes;  // then put on
    };
    const Start starts[] = {
        {"empty", 1, {}},
        {"depth 1, marker at the bottom", 1, {A}},
        {"depth 4", 0, {A, B, C}},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        MatrixStack stack;
        for (int i = 0; i < start.pops; ++i) {
            stack.popMatrix();
        }
        for (const mat4& m : start.pushes) {
            stack.pushMatrix(m);
        }
        stack.loadIdentity();
        EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);
        // Empty now: no marker comes back, and a push and pop still work.
        EXPECT_PRED_FORMAT2(sameMatrix, stack.popMatrix(), identity);
        stack.pushMatrix(C);
        EXPECT_PRED_FORMAT2(sameBits, stack.popMatrix(), C);
    }
}

}  // namespace
