// CopyTest.cpp: copying, assigning and destroying the eight primitives,
// without any GL context (vao is only a number here).
//
// A copy must own its arrays: the tests overwrite every vertex of the copy
// and then check the original. Leaks and double frees are not checked by
// hand: the sanitizer build (-DTARNIK_SANITIZE=ON) fails these tests on
// either, since every test destroys every primitive it made.
#include "PrimitiveCases.h"
#include "VertexTestUtil.h"

namespace {

template <class Case>
class PrimitiveCopy : public ::testing::Test {};
TYPED_TEST_SUITE(PrimitiveCopy, AllPrimitives, PrimitiveName);

// No array of one is an array of the other.
template <class Case, class Mesh>
void expectOwnStorage(const Mesh& a, const Mesh& b) {
    EXPECT_NE(&a.points[0], &b.points[0]);
    EXPECT_NE(&a.colors[0], &b.colors[0]);
    if constexpr (Case::normals == Normals::Filled) {
        EXPECT_NE(&a.normals[0], &b.normals[0]);
    }
}

// Overwrites every vertex, so that any storage shared with another
// primitive shows there.
template <class Case, class Mesh>
void scribble(Mesh& mesh) {
    const vec4 junk(7.0, 7.0, 7.0, 7.0);
    for (int i = 0; i < mesh.numVertices; ++i) {
        mesh.points[i] = junk;
        mesh.colors[i] = junk;
        if constexpr (Case::normals == Normals::Filled) {
            mesh.normals[i] = junk;
        }
    }
}

TYPED_TEST(PrimitiveCopy, CopyIsDeepAndGetsNoVao) {
    using Mesh = typename TypeParam::Mesh;
    Mesh original = TypeParam::make();
    original.vao = 42;  // as if uploaded
    Mesh copy(original);
    EXPECT_EQ(copy.vao, 0) << "a copy needs a vertex array object of its own";
    expectSameData<TypeParam>(copy, original);
    expectOwnStorage<TypeParam>(copy, original);

    scribble<TypeParam>(copy);
    const Mesh asBuilt = TypeParam::make();
    expectSameData<TypeParam>(original, asBuilt);
    EXPECT_EQ(original.vao, 42);
}

// The target takes the source's data, in arrays of its own of the source's
// size (the target starts with another size where the class allows), and
// keeps its own vertex array object.
TYPED_TEST(PrimitiveCopy, AssignmentCopiesTheDataAndKeepsTheTargetsVao) {
    using Mesh = typename TypeParam::Mesh;
    Mesh source = TypeParam::make();
    source.vao = 42;
    source.points[0] = vec4(9.0, 9.0, 9.0, 1.0);  // differs from any freshly built target
    Mesh target = TypeParam::makeOther();
    target.vao = 7;

    Mesh& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(target.vao, 7);
    expectSameData<TypeParam>(target, source);
    expectOwnStorage<TypeParam>(target, source);

    const Mesh before(source);
    scribble<TypeParam>(target);
    expectSameData<TypeParam>(source, before);
    EXPECT_EQ(source.vao, 42);
}

TYPED_TEST(PrimitiveCopy, SelfAssignmentKeepsTheData) {
    using Mesh = typename TypeParam::Mesh;
    Mesh mesh = TypeParam::make();
    mesh.vao = 42;
    Mesh& alias = mesh;  // through a reference, as self-assignment happens in practice
    mesh = alias;
    EXPECT_EQ(mesh.vao, 42);
    const Mesh asBuilt = TypeParam::make();
    expectSameData<TypeParam>(mesh, asBuilt);
}

}  // namespace
