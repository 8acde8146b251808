// AllocationFailureTest.cpp: copying and assigning the eight primitives
// when memory runs out part of the way.
//
// A parametric primitive copies two or three arrays, one allocation each.
// Each test makes the 1st, then the 2nd, ... array allocation fail until
// the operation gets through without a failure. An assignment must either
// complete or leave the target exactly as it was: its count and all of its
// arrays together (a count that no longer matches the arrays would send the
// next read past an array's end). A copy that fails must leave nothing
// allocated behind. Cube and WireCube allocate nothing, so for them the
// first round already completes.
//
// This binary replaces the global operator new[] (FailingArrayNew.h).
#include "FailingArrayNew.h"

#include "PrimitiveCases.h"

#include <new>

namespace {

template <class Case>
class PrimitiveAllocationFailure : public ::testing::Test {};
TYPED_TEST_SUITE(PrimitiveAllocationFailure, AllPrimitives, PrimitiveName);

// Generous: no primitive needs more than three allocations for a copy.
const long MaxRounds = 10;

TYPED_TEST(PrimitiveAllocationFailure, AssignmentCompletesOrLeavesTheTargetAsItWas) {
    using Mesh = typename TypeParam::Mesh;
    // The source is the smaller one: a target left with the source's points
    // and its own, larger count would be read past the end of its points.
    const Mesh source = TypeParam::makeOther();
    const Mesh asBuilt = TypeParam::make();
    for (long n = 1; n <= MaxRounds; ++n) {
        SCOPED_TRACE("array allocation " + std::to_string(n) + " fails");
        Mesh target = TypeParam::make();
        target.vao = 7;
        const long before = liveArrays();
        bool threw = false;
        bool failed = false;
        {
            FailArrayNew failing(n);
            try {
                target = source;
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            failed = failing.failed();
        }
        ASSERT_EQ(threw, failed) << "the allocation failure must reach the caller, and only it";
        EXPECT_EQ(target.vao, 7);
        EXPECT_EQ(liveArrays(), before) << "arrays allocated or freed once too often";
        if (!failed) {
            expectSameData<TypeParam>(target, source);
            return;
        }
        expectSameData<TypeParam>(target, asBuilt);
    }
    FAIL() << "the assignment never completed";
}

TYPED_TEST(PrimitiveAllocationFailure, FailedCopyLeavesNothingAllocated) {
    using Mesh = typename TypeParam::Mesh;
    const Mesh source = TypeParam::make();
    for (long n = 1; n <= MaxRounds; ++n) {
        SCOPED_TRACE("array allocation " + std::to_string(n) + " fails");
        const long before = liveArrays();
        bool threw = false;
        bool failed = false;
        {
            FailArrayNew failing(n);
            try {
                const Mesh copy(source);
                failed = failing.failed();
                if (!failed) {
                    expectSameData<TypeParam>(copy, source);
                }
            } catch (const std::bad_alloc&) {
                threw = true;
                failed = failing.failed();
            }
        }
        ASSERT_EQ(threw, failed) << "the allocation failure must reach the caller, and only it";
        EXPECT_EQ(liveArrays(), before) << "a failed copy leaked the arrays it had made";
        if (!failed) {
            return;
        }
    }
    FAIL() << "the copy never completed";
}

}  // namespace
