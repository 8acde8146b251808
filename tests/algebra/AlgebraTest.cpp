// Tests of the vector and matrix algebra (Kovra.h), without GL or a window.
//
// Tables list their cases as (what, actual, expected, tolerance). A
// tolerance of 0 means the result is exact and is compared with ==; the
// others are float rounding, stated per row.
#include "AlgebraTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

namespace {

// One named case of a table. Both sides are flattened to lists, so a scalar is a list of one and a
// matrix a list of sixteen in row order. A row that leaves out the fourth initializer gets
// tolerance 0 and is compared exactly.
struct Row {
    const char* what;
    std::vector<float> actual;
    std::vector<float> expected;
    float tolerance = 0.0f;  // 0: exact
};

// Walks the rows in order. A wrong element is reported and the walk goes on, so one run shows the
// wrong elements of several rows. A length mismatch is fatal, but it returns from this helper
// only: the calling test continues with its next statement.
void checkRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Must come before the element loop, which indexes expected by the length of actual and
        // would read past its end if expected were shorter.
        ASSERT_EQ(row.actual.size(), row.expected.size());
        for (size_t i = 0; i < row.actual.size(); ++i) {
            if (row.tolerance == 0.0f) {
                // This is plain ==, so -0 passes for 0 and a NaN never matches. Tests that care
                // about either compare bits or call isnan instead of using a table.
                EXPECT_EQ(row.actual[i], row.expected[i]) << "element " << i;
            } else {
                EXPECT_NEAR(row.actual[i], row.expected[i], row.tolerance) << "element " << i;
            }
        }
    }
}

// The matrix built with the 16-scalar constructor from 1, 2, ..., 16.
mat4 oneToSixteen() { return mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16); }

const std::vector<float> Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Quarter turns are exact only to float rounding: cos(90 degrees) comes out
// as about -4.4e-8, and the sine as 1 within one ulp.
const float QuarterTurnTolerance = 1e-7f;

// Kept in double so that the reference values of the perspective test carry less rounding than the
// float matrix under test.
const double Pi = 3.14159265358979323846;

}  // namespace

// ---------------------------------------------------------------------------
// The listed edge cases
// ---------------------------------------------------------------------------

TEST(AlgebraEdgeCases, ConstructionAndTransposeAreExact) {
    // Sixteen different values, so a swapped pair of elements cannot go unnoticed. The identity is
    // symmetric and would look the same after a wrong transpose.
    const mat4 a = oneToSixteen();
    // Here the numbers 1 to 16 run along the rows, while the scalar constructor runs them down the
    // columns. The two matrices are therefore transposes of each other, which the table uses as a
    // check in both directions.
    const mat4 fromRows(vec4(1, 2, 3, 4), vec4(5, 6, 7, 8), vec4(9, 10, 11, 12),
                        vec4(13, 14, 15, 16));
    const mat4 copy(a);
    checkRows({
        {"mat4(1.0) is the identity", floats(mat4(1.0)), Identity},
        {"mat4() is the identity", floats(mat4()), Identity},
        {"mat4(0.0) is all zeros", floats(mat4(0.0)), std::vector<float>(16, 0.0f)},
        {"16 scalars run down the columns",
         floats(a),
         {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}},
        {"transpose of the 16-scalar matrix",
         floats(transpose(a)),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"transpose(transpose(A)) is A", floats(transpose(transpose(a))), floats(a)},
        {"four vec4 are the rows", floats(fromRows), floats(transpose(a))},
        {"mat4 copy", floats(copy), floats(a)},
        {"Translate(vec4) ignores w", floats(Translate(vec4(1, 2, 3, 7))),
         floats(Translate(1, 2, 3))},
        {"Translate keeps x, y, z in column 3",
         floats(Translate(1, 2, 3)),
         {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}},
        {"Scale is diagonal",
         floats(Scale(2, 3, 4)),
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
        {"vec4(s)", floats(vec4(2.5f)), {2.5f, 2.5f, 2.5f, 2.5f}},
        {"vec4()", floats(vec4()), {0, 0, 0, 0}},
        {"vec4(vec3, w)", floats(vec4(vec3(1, 2, 3), 4)), {1, 2, 3, 4}},
        {"vec3(x, y, z)", floats(vec3(1, 2, 3)), {1, 2, 3}},
    });
}

// The fourth component decides what a translation does: column 3 is multiplied by w. With w = 1
// the x of the origin becomes 1 * 0 + 0 * 0 + 0 * 0 + 1 * 1 = 1; with w = 0 the offset drops out
// and a direction stays as it is. The quarter turns pin the sense of rotation, x to y, y to z and
// z to x for a positive angle, so a flipped sine sign fails.
TEST(AlgebraEdgeCases, TransformsOfPointsAndDirections) {
    checkRows({
        {"Translate moves a point", floats(Translate(1, 2, 3) * vec4(0, 0, 0, 1)), {1, 2, 3, 1}},
        {"Translate leaves a direction",
         floats(Translate(1, 2, 3) * vec4(1, 0, 0, 0)),
         {1, 0, 0, 0}},
        {"Scale", floats(Scale(2, 3, 4) * vec4(1, 1, 1, 1)), {2, 3, 4, 1}},
        {"RotateZ(90) turns x into y",
         floats(RotateZ(90) * vec4(1, 0, 0, 1)),
         {0, 1, 0, 1},
         QuarterTurnTolerance},
        {"RotateX(90) turns y into z",
         floats(RotateX(90) * vec4(0, 1, 0, 0)),
         {0, 0, 1, 0},
         QuarterTurnTolerance},
        {"RotateY(90) turns z into x",
         floats(RotateY(90) * vec4(0, 0, 1, 0)),
         {1, 0, 0, 0},
         QuarterTurnTolerance},
        {"RotateZ(-90) turns x into -y",
         floats(RotateZ(-90) * vec4(1, 0, 0, 1)),
         {0, -1, 0, 1},
         QuarterTurnTolerance},
        {"RotateX(90) turns z into -y",
         floats(RotateX(90) * vec4(0, 0, 1, 0)),
         {0, -1, 0, 0},
         QuarterTurnTolerance},
        {"RotateY(90) turns x into -z",
         floats(RotateY(90) * vec4(1, 0, 0, 0)),
         {0, 0, -1, 0},
         QuarterTurnTolerance},
        {"rotations keep w", floats(RotateX(33) * vec4(0, 0, 0, 1)), {0, 0, 0, 1}},
        // The listed values are rounded to 8 digits; 1e-6 is about 4 ulp at 2.4.
        {"Perspective(45, 1, 0.5, 100)",
         floats(Perspective(45, 1, 0.5, 100)),
         {2.4142134f, 0, 0, 0, 0, 2.4142134f, 0, 0, 0, 0, -1.0100503f, -1.0050251f, 0, 0, -1, 0},
         1e-6f},
    });
    // Exactly -1 and exactly 0, not merely close.
    const mat4 p = Perspective(45, 1, 0.5, 100);
    // The table row above applies its tolerance of 1e-6 to these two elements as well. They are
    // checked again without it because together they make the clip-space w equal to -z with no
    // rounding, which the view volume test compares exactly.
    EXPECT_EQ(p[3][2], -1.0f);
    EXPECT_EQ(p[3][3], 0.0f);
}

TEST(AlgebraEdgeCases, VectorOperations) {
    vec4 written;
    // The other three components are left to the default constructor, so the table row expecting
    // (0, 0, 5, 0) also fails if this write touches a neighbour.
    written[2] = 5.0f;
    // Declared const so that indexing it goes through the const form of operator[]; the write to
    // the non-const vector above uses the other form.
    const vec4 constant(1, 2, 3, 4);
    checkRows({
        {"cross ignores w", floats(cross(vec4(1, 0, 0, 5), vec4(0, 1, 0, 9))), {0, 0, 1}},
        {"cross of general vectors",
         floats(cross(vec4(2, 3, 4, 1), vec4(5, 6, 7, 1))),
         {-3, 6, -3}},
        {"dot of vec4", {dot(vec4(1, 2, 3, 4), vec4(5, 6, 7, 8))}, {70}},
        {"dot of vec3", {dot(vec3(1, 2, 3), vec3(4, 5, 6))}, {32}},
        {"length of vec4 includes w", {length(vec4(1, 1, 1, 1))}, {2}},
        {"length of vec3", {length(vec3(3, 4, 0))}, {5}},
        // 0.6 and 0.8 are not floats; the nearest results are within 1 ulp.
        {"normalize(vec4(3, 0, 4, 0))",
         floats(normalize(vec4(3, 0, 4, 0))),
         {0.6f, 0, 0.8f, 0},
         1e-7f},
        {"normalized vec4 has length 1", {length(normalize(vec4(3, 0, 4, 0)))}, {1}, 1e-7f},
        {"normalize of vec4 includes w", floats(normalize(vec4(0, 0, 0, 2))), {0, 0, 0, 1}},
        {"normalize(vec3(0, 3, 4))", floats(normalize(vec3(0, 3, 4))), {0, 0.6f, 0.8f}, 1e-7f},
        {"vec4 / 4", floats(vec4(8, 4, 2, 1) / 4), floats(vec4(8, 4, 2, 1) * 0.25f)},
        {"vec4 / 4 values", floats(vec4(8, 4, 2, 1) / 4), {2, 1, 0.5f, 0.25f}},
        {"vec3 / 4", floats(vec3(8, 4, 2) / 4), {2, 1, 0.5f}},
        {"vec3 * s", floats(vec3(1, 2, 3) * 2), {2, 4, 6}},
        {"unary minus", floats(-vec4(1, -2, 3, -4)), {-1, 2, -3, 4}},
        {"vec4 + vec4", floats(vec4(1, 2, 3, 4) + vec4(10, 20, 30, 40)), {11, 22, 33, 44}},
        {"vec4 - vec4", floats(vec4(1, 2, 3, 4) - vec4(10, 20, 30, 40)), {-9, -18, -27, -36}},
        {"vec4 * s", floats(vec4(1, 2, 3, 4) * 3), {3, 6, 9, 12}},
        {"s * vec4", floats(3 * vec4(1, 2, 3, 4)), {3, 6, 9, 12}},
        {"v[i] writes component i", floats(written), {0, 0, 5, 0}},
        {"const v[i] reads component i",
         {constant[0], constant[1], constant[2], constant[3]},
         {1, 2, 3, 4}},
    });
}

// Default-constructed elements must be zeroed by the constructor itself, so
// build the array on memory that is deliberately dirty.
TEST(AlgebraEdgeCases, DefaultConstructedArraysStartZeroed) {
    // An array of unsigned char has no alignment guarantee of its own beyond one byte, so alignas
    // is needed before vec4 objects may be constructed in it.
    alignas(vec4) unsigned char vectorMemory[8 * sizeof(vec4)];
    // The fill byte is nonzero, so a component the constructor fails to write keeps a nonzero
    // value and the comparison with 0 fails. On fresh memory that happened to be zero the same
    // omission would pass.
    std::memset(vectorMemory, 0xA5, sizeof vectorMemory);
    // Placement new runs the constructors in the buffer without allocating. There is no matching
    // delete: the storage is a local array, and vec4 is trivially copyable, so its destructor does
    // nothing.
    vec4* vectors = new (vectorMemory) vec4[8];
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(floats(vectors[i]), std::vector<float>(4, 0.0f)) << "element " << i;
    }

    alignas(mat4) unsigned char matrixMemory[2 * sizeof(mat4)];
    std::memset(matrixMemory, 0xA5, sizeof matrixMemory);
    mat4* identity = new (matrixMemory) mat4();
    EXPECT_EQ(floats(*identity), Identity);
    // The second matrix starts sizeof(mat4) bytes in, right behind the first. A size is a multiple
    // of its type's alignment, so this address is aligned too.
    mat4* zero = new (matrixMemory + sizeof(mat4)) mat4(0.0);
    EXPECT_EQ(floats(*zero), std::vector<float>(16, 0.0f));
}

// ---------------------------------------------------------------------------
// Exact bit patterns: constants and what is handed to OpenGL
// ---------------------------------------------------------------------------

TEST(AlgebraConstants, BitPatternsAreExact) {
    // Comparing the bits as integers pins the constants to the last place: a neighbouring float,
    // which may print the same in decimal, fails.
    EXPECT_EQ(bitsOf(DegreesToRadians), 0x3C8EFA35u);
    EXPECT_EQ(bitsOf(DivideByZeroTolerance), 0x33D6BF95u);
}

// The data layout is what glBufferData and glUniform*fv rely on.
static_assert(sizeof(vec2) == 2 * sizeof(GLfloat), "vec2 is two packed floats");
// An array of vec3 advances 12 bytes per element. Padding to 16 would shift the elements after the
// first when the array is read as a plain run of floats.
static_assert(sizeof(vec3) == 3 * sizeof(GLfloat), "vec3 is three packed floats");
static_assert(sizeof(vec4) == 4 * sizeof(GLfloat), "vec4 is four packed floats");
static_assert(sizeof(mat4) == 16 * sizeof(GLfloat), "mat4 is sixteen packed floats");
// Trivially copyable types may be copied as raw bytes, which is what handing their memory to
// OpenGL amounts to. A user-written copy constructor or destructor would break this.
static_assert(std::is_trivially_copyable<vec4>::value && std::is_trivially_copyable<mat4>::value,
              "vectors and matrices are plain values");
static_assert(!std::is_polymorphic<vec4>::value && !std::is_polymorphic<mat4>::value,
              "no virtual operations, no hidden pointer in front of the floats");

// Looks at a matrix the way OpenGL does, through the pointer conversion instead of operator[]. The
// offsets of the translation must show up at positions 3, 7 and 11; column-major storage would put
// them at 12, 13 and 14, and the GL_TRUE in the upload call would then transpose the wrong way.
TEST(AlgebraUpload, TranslateHandsOverSixteenFloatsRowMajor) {
    const mat4 t = Translate(1, 2, 3);
    const GLfloat* uploaded = t;  // what glUniformMatrix4fv(location, 1, GL_TRUE, t) reads
    const std::vector<float> expected = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    ASSERT_EQ(floats(uploaded, 16), expected);
    for (int i = 0; i < 16; ++i) {
        // The comparison of the lists above accepts -0 for 0. As bits the two differ, 0x80000000
        // against 0, so a negative zero is caught here.
        EXPECT_EQ(bitsOf(uploaded[i]), bitsOf(expected[i])) << "float " << i;  // no -0
    }

    // A non-const matrix takes the conversion to a writable pointer, a separate operator from the
    // one the const matrix above uses.
    mat4 writable = Translate(1, 2, 3);
    GLfloat* pointer = writable;
    EXPECT_EQ(floats(pointer, 16), expected);
}

// Ties the two ways of reading a matrix together: element [i][j] must be float number 4 * i + j,
// for instance [2][1] is float 9. The flattening helper reads through operator[], so the tables
// alone would not notice a pointer that led elsewhere.
TEST(AlgebraUpload, PointersReachEveryElementInOrder) {
    RandomFloats random(7);
    mat4 m = random.matrix(-10, 10);
    const GLfloat* p = m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(bitsOf(p[4 * i + j]), bitsOf(m[i][j])) << "row " << i << ", column " << j;
        }
    }
    vec4 v(1, 2, 3, 4);
    GLfloat* vp = v;
    // A const reference to the same vector selects the const conversion. Both pointers must hold
    // the same address, so a conversion that returned a pointer to a copy would fail the last
    // check even with equal values.
    const vec4& cv = v;
    const GLfloat* cvp = cv;
    EXPECT_EQ(floats(vp, 4), std::vector<float>({1, 2, 3, 4}));
    EXPECT_EQ(cvp, vp);
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

// Sums run left to right (and a matrix product's sum starts at 0), so every
// result is reproducible bit for bit. 1e8 + 1 rounds back to 1e8 in single
// precision, which makes any other order of addition give another answer.
TEST(AlgebraSummationOrder, SumsRunLeftToRight) {
    // Floats near 1e8 are 8 apart, so an added 1 is lost. Adding in pairs is exposed as well: (1e8
    // + 1) + (-1e8 + 1) gives 0, where the left-to-right sum gives 1.
    const float big = 1e8f;
    // Only row 0 carries the sensitive sum. The zero rows keep the other results at exactly 0.
    const mat4 bigRow(vec4(big, 1, -big, 1), vec4(0.0f), vec4(0.0f), vec4(0.0f));
    // Multiplying by a matrix of ones leaves the terms of the row unchanged, so the four entries
    // of row 0 in the product repeat the same sum, once per column.
    const mat4 ones(vec4(1.0f), vec4(1.0f), vec4(1.0f), vec4(1.0f));
    checkRows({
        // ((1e8 + 1) - 1e8) + 1 = 1; right to left would give 0.
        {"dot of vec4", {dot(vec4(big, 1, -big, 1), vec4(1.0f))}, {1}},
        // (1 + 1e8) - 1e8 = 0; right to left would give 1.
        {"dot of vec3", {dot(vec3(1, big, -big), vec3(1.0f))}, {0}},
        {"mat4 * vec4", floats(bigRow * vec4(1.0f)), {1, 0, 0, 0}},
        {"mat4 * mat4", floats(bigRow * ones), {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    });
}

// Division takes the reciprocal once and multiplies by it, for every
// divisor: ordinary, tiny (its reciprocal overflows), huge, zero, infinite.
TEST(AlgebraDivision, QuotientIsProductWithReciprocalBitForBit) {
    RandomFloats random(11);
    // The reciprocal of 1e-39 would be 1e39, above the largest float, so it becomes infinity. That
    // of 1e38 is about 1e-38 and falls into the subnormal range, where precision is lost. The two
    // zeros give infinities of opposite sign, and infinity gives 0.
    std::vector<float> divisors = {3.0f,  -7.0f, 0.1f,  1e-39f,
                                   1e38f, 0.0f,  -0.0f, std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 2000; ++i) {
        divisors.push_back(random(-1000, 1000));
    }
    for (float s : divisors) {
        const vec4 v = random.vector(-1000, 1000);
        const vec3 u(v.x, v.y, v.z);
        const vec2 t(v.x, v.y);
        const mat4 m = random.matrix(-1000, 1000);
        // The expected side repeats the two roundings separately: first the reciprocal, then the
        // product. A direct division rounds once and can differ in the last bit, for example with
        // divisor 3, whose reciprocal is not a float.
        const float r = 1.0f / s;
        // Flattened lists let the four types share one loop, although they have two, three, four
        // and sixteen components.
        const std::vector<std::pair<std::vector<float>, std::vector<float>>> pairs = {
            {floats(v / s), floats(v * r)},
            {floats(u / s), floats(u * r)},
            {floats(t / s), floats(t * r)},
            {floats(m / s), floats(m * r)},
        };
        for (const auto& [quotient, product] : pairs) {
            for (size_t k = 0; k < quotient.size(); ++k) {
                // Bits are compared because == would accept zeros of different sign. The fatal
                // form ends the test at the first mismatch instead of repeating the message for
                // thousands of divisors.
                ASSERT_EQ(bitsOf(quotient[k]), bitsOf(product[k]))
                    << "divisor " << s << ", component " << k;
            }
        }
    }
}

// No tolerance, no trap: a zero divisor gives IEEE-754 infinities and NaNs.
TEST(AlgebraDivision, ZeroDivisorGivesInfinityAndNan) {
    const float inf = std::numeric_limits<float>::infinity();
    // The reciprocal of 0 is infinity, and multiplying by it gives the four outcomes: 1 and 2
    // become +infinity, -1 becomes -infinity, and 0 * infinity is NaN. NaN is unequal even to
    // itself, so it needs isnan.
    const vec4 q = vec4(1, -1, 0, 2) / 0.0f;
    EXPECT_EQ(q.x, inf);
    EXPECT_EQ(q.y, -inf);
    EXPECT_TRUE(std::isnan(q.z));
    EXPECT_EQ(q.w, inf);

    const vec4 zero = normalize(vec4(0.0f));
    // The second vector is twice the first, so the cross product is exactly zero: 2 * 6 - 3 * 4, 3
    // * 2 - 1 * 6 and 1 * 4 - 2 * 2. Small integers leave no rounding remainder that normalize
    // could scale up to a unit vector.
    const vec3 parallel = normalize(cross(vec4(1, 2, 3, 0), vec4(2, 4, 6, 0)));
    for (float c : floats(zero)) {
        EXPECT_TRUE(std::isnan(c));
    }
    for (float c : floats(parallel)) {
        EXPECT_TRUE(std::isnan(c));
    }
}

// The rounding of the angles alone (up to 720 degrees, times pi/180) moves
// the matrix entries by up to about 3e-6, hence a tolerance of 1e-5.
TEST(AlgebraRotation, ComposedAnglesAdd) {
    const float tolerance = 1e-5f;
    RandomFloats random(5);
    // Pairs a rotation builder with its name, so the three axes share one loop and a failure still
    // says which one it was.
    struct Axis {
        const char* name;
        mat4 (*rotate)(GLfloat);
    };
    const Axis axes[] = {{"RotateX", RotateX}, {"RotateY", RotateY}, {"RotateZ", RotateZ}};
    for (int i = 0; i < 1000; ++i) {
        const float a = random(-360, 360);
        const float b = random(-360, 360);
        for (const Axis& axis : axes) {
            const std::vector<float> composed = floats(axis.rotate(a) * axis.rotate(b));
            // Turns about the same axis add up, so turning by 30 and then 60 degrees must equal
            // one turn by 90. The sum is formed in float and rounded before the builder sees it,
            // which is part of the error the tolerance allows for.
            const std::vector<float> summed = floats(axis.rotate(a + b));
            for (int k = 0; k < 16; ++k) {
                ASSERT_NEAR(composed[k], summed[k], tolerance)
                    << axis.name << "(" << a << ") * " << axis.name << "(" << b << "), element "
                    << k;
            }
        }
    }
}

// For a spread of frusta, eye-space points on the near plane map to depth
// -1, on the far plane to +1, the edges of the view to -1 and +1 in x and y,
// and the clip-space w is the distance in front of the eye. The tolerance
// of 1e-5 covers the rounding of the matrix entries (a few ulp each),
// amplified at most about 6 times by the subtraction in the depth row.
TEST(AlgebraPerspective, ViewVolumeMapsToTheUnitCube) {
    const float tolerance = 1e-5f;
    RandomFloats random(3);
    for (int i = 0; i < 2000; ++i) {
        const float fovy = random(10, 170);
        const float aspect = random(0.25f, 4);
        const float zNear = random(0.01f, 10);
        // Derived from zNear so that the far plane lies beyond it by a factor of at least 1.5,
        // which keeps zFar - zNear well away from 0. At that factor, with zNear = 1, the depth row
        // holds -5 and -6: the near plane gives 5 - 6 = -1, and the far plane gives (7.5 - 6) /
        // 1.5 = 1.
        const float zFar = zNear * random(1.5f, 2000);
        const mat4 p = Perspective(fovy, aspect, zNear, zFar);
        SCOPED_TRACE(::testing::Message() << "Perspective(" << fovy << ", " << aspect << ", "
                                          << zNear << ", " << zFar << ")");

        // fovy is the full vertical angle in degrees, so dividing by 360 instead of 180 also
        // halves it. At 90 degrees this is tan(45 degrees) = 1.
        const double halfHeight = std::tan(fovy * Pi / 360.0);  // at distance 1
        for (float distance : {zNear, zFar}) {
            const float edgeY = float(halfHeight * distance);
            const float edgeX = float(halfHeight * aspect * distance);
            // The eye looks down the negative z axis, so a point in front of it at this distance
            // has z = -distance.
            const vec4 corner = p * vec4(edgeX, edgeY, -distance, 1);
            const vec4 centre = p * vec4(0, 0, -distance, 1);
            // Exact comparison works because distance is a copy of one of the two planes, and they
            // differ by at least half of zNear.
            const float depth = distance == zNear ? -1.0f : 1.0f;
            ASSERT_EQ(centre.w, distance);  // row 3 is (0, 0, -1, 0): exact
            ASSERT_NEAR(centre.z / centre.w, depth, tolerance);
            ASSERT_NEAR(corner.x / corner.w, 1.0f, tolerance);
            ASSERT_NEAR(corner.y / corner.w, 1.0f, tolerance);
            ASSERT_NEAR(corner.z / corner.w, depth, tolerance);
        }
    }
}

// ---------------------------------------------------------------------------
// Members the program does not call: one case each where a slip (a wrong
// component, an operator that forgets to return *this, a product in the
// wrong order) would go unnoticed elsewhere. All exact.
// ---------------------------------------------------------------------------

TEST(AlgebraUnusedMembers, BehaveAsDeclared) {
    // The table mixes plain expressions with lambdas that are called on the spot; these let a row
    // run statements, such as a compound assignment, and supply the changed object as its value.
    const mat4 a = oneToSixteen();  // rows (1,5,9,13) (2,6,10,14) (3,7,11,15) (4,8,12,16)
    checkRows({
        {"vec2(s)", floats(vec2(3)), {3, 3}},
        {"vec2 copy", floats(vec2(vec2(1, 2))), {1, 2}},
        {"vec2[1]",
         [] {
             vec2 v(1, 2);
             v[1] = 7;
             return floats(v);
         }(),
         {1, 7}},
        {"const vec2[1]",
         [] {
             // The const object forces the const operator[]. Its result goes into a list directly,
             // since floats(v) reads x and y by name and would bypass the operator.
             const vec2 v(1, 2);
             return std::vector<float>{v[1]};
         }(),
         {2}},
        {"-vec2", floats(-vec2(1, -2)), {-1, 2}},
        {"vec2 + vec2", floats(vec2(1, 2) + vec2(3, 5)), {4, 7}},
        {"vec2 - vec2", floats(vec2(5, 7) - vec2(1, 2)), {4, 5}},
        {"vec2 * s", floats(vec2(1, 2) * 3), {3, 6}},
        {"vec2 * vec2", floats(vec2(2, 3) * vec2(4, 5)), {8, 15}},
        {"vec2 / s", floats(vec2(8, 4) / 4), {2, 1}},
        {"vec2 += then +=",
         [] {
             // The chain shows what += returns. With a reference to v the result is (1 + 3 + 1, 2
             // + 4 + 1) = (5, 7); if it returned a copy, the second addition would be lost and v
             // would stay at (4, 6).
             vec2 v(1, 2);
             (v += vec2(3, 4)) += vec2(1, 1);
             return floats(v);
         }(),
         {5, 7}},
        {"vec2 -=",
         [] {
             vec2 v(1, 2);
             v -= vec2(3, 5);
             return floats(v);
         }(),
         {-2, -3}},
        {"vec2 *= s",
         [] {
             vec2 v(1, 2);
             v *= 3;
             return floats(v);
         }(),
         {3, 6}},
        {"vec2 *= vec2",
         [] {
             vec2 v(1, 2);
             v *= vec2(3, 4);
             return floats(v);
         }(),
         {3, 8}},
        {"vec2 /= s",
         [] {
             vec2 v(8, 4);
             v /= 4;
             return floats(v);
         }(),
         {2, 1}},
        {"vec2 pointer",
         [] {
             vec2 v(1, 2);
             GLfloat* p = v;
             return floats(p, 2);
         }(),
         {1, 2}},
        {"const vec2 pointer",
         [] {
             const vec2 v(1, 2);
             const GLfloat* p = v;
             return floats(p, 2);
         }(),
         {1, 2}},

        {"vec3(s)", floats(vec3(2)), {2, 2, 2}},
        {"vec3 copy", floats(vec3(vec3(1, 2, 3))), {1, 2, 3}},
        {"vec3(vec2, z)", floats(vec3(vec2(1, 2), 3)), {1, 2, 3}},
        {"vec3[2]",
         [] {
             vec3 v(1, 2, 3);
             // Writes the last component, the one an index mapping that stops short would miss.
             v[2] = 9;
             return floats(v);
         }(),
         {1, 2, 9}},
        {"const vec3[2]",
         [] {
             const vec3 v(1, 2, 3);
             return std::vector<float>{v[2]};
         }(),
         {3}},
        {"-vec3", floats(-vec3(1, -2, 3)), {-1, 2, -3}},
        {"vec3 + vec3", floats(vec3(1, 2, 3) + vec3(10, 20, 30)), {11, 22, 33}},
        {"vec3 - vec3", floats(vec3(1, 2, 3) - vec3(10, 20, 30)), {-9, -18, -27}},
        {"vec3 * vec3", floats(vec3(1, 2, 3) * vec3(4, 5, 6)), {4, 10, 18}},
        {"vec3 += then +=",
         [] {
             vec3 v(1, 2, 3);
             (v += vec3(1, 1, 1)) += vec3(1, 1, 1);
             return floats(v);
         }(),
         {3, 4, 5}},
        {"vec3 -=",
         [] {
             vec3 v(1, 2, 3);
             v -= vec3(3, 3, 3);
             return floats(v);
         }(),
         {-2, -1, 0}},
        {"vec3 *= s",
         [] {
             vec3 v(1, 2, 3);
             v *= 2;
             return floats(v);
         }(),
         {2, 4, 6}},
        {"vec3 *= vec3",
         [] {
             vec3 v(1, 2, 3);
             v *= vec3(4, 5, 6);
             return floats(v);
         }(),
         {4, 10, 18}},
        {"vec3 /= s",
         [] {
             vec3 v(8, 4, 2);
             v /= 4;
             return floats(v);
         }(),
         {2, 1, 0.5f}},
        {"vec3 pointer",
         [] {
             vec3 v(1, 2, 3);
             GLfloat* p = v;
             return floats(p, 3);
         }(),
         {1, 2, 3}},
        {"const vec3 pointer",
         [] {
             const vec3 v(1, 2, 3);
             const GLfloat* p = v;
             return floats(p, 3);
         }(),
         {1, 2, 3}},

        {"vec4(vec2, z, w)", floats(vec4(vec2(1, 2), 3, 4)), {1, 2, 3, 4}},
        {"vec4 * vec4", floats(vec4(1, 2, 3, 4) * vec4(5, 6, 7, 8)), {5, 12, 21, 32}},
        {"vec4 += then +=",
         [] {
             vec4 v(1, 2, 3, 4);
             (v += vec4(1.0f)) += vec4(1.0f);
             return floats(v);
         }(),
         {3, 4, 5, 6}},
        {"vec4 -=",
         [] {
             vec4 v(1, 2, 3, 4);
             v -= vec4(4.0f);
             return floats(v);
         }(),
         {-3, -2, -1, 0}},
        {"vec4 *= s",
         [] {
             vec4 v(1, 2, 3, 4);
             v *= 2;
             return floats(v);
         }(),
         {2, 4, 6, 8}},
        {"vec4 *= vec4",
         [] {
             vec4 v(1, 2, 3, 4);
             // The product is taken component by component, 1 * 5, 2 * 6, 3 * 7 and 4 * 8; it is
             // not a dot product.
             v *= vec4(5, 6, 7, 8);
             return floats(v);
         }(),
         {5, 12, 21, 32}},
        {"vec4 /= s",
         [] {
             vec4 v(8, 4, 2, 1);
             v /= 4;
             return floats(v);
         }(),
         {2, 1, 0.5f, 0.25f}},

        {"mat4 + mat4",
         floats(a + mat4(1.0)),
         {2, 5, 9, 13, 2, 7, 10, 14, 3, 7, 12, 15, 4, 8, 12, 17}},
        {"mat4 - mat4",
         floats(a - mat4(1.0)),
         {0, 5, 9, 13, 2, 5, 10, 14, 3, 7, 10, 15, 4, 8, 12, 15}},
        {"mat4 * s", floats(a * 2), {2, 10, 18, 26, 4, 12, 20, 28, 6, 14, 22, 30, 8, 16, 24, 32}},
        {"mat4 / s",
         floats(a / 2),
         {0.5f, 2.5f, 4.5f, 6.5f, 1, 3, 5, 7, 1.5f, 3.5f, 5.5f, 7.5f, 2, 4, 6, 8}},
        {"mat4 += then +=",
         [&] {
             // The lambda captures a by reference, so it changes a copy: later rows still need the
             // original values. Only the diagonal grows, from 1, 6, 11, 16 to 3, 8, 13, 18, and it
             // would stop at 2, 7, 12, 17 if += returned a copy.
             mat4 m = a;
             (m += mat4(1.0)) += mat4(1.0);
             return floats(m);
         }(),
         {3, 5, 9, 13, 2, 8, 10, 14, 3, 7, 13, 15, 4, 8, 12, 18}},
        {"mat4 -=",
         [&] {
             mat4 m = a;
             m -= a;
             return floats(m);
         }(),
         std::vector<float>(16, 0.0f)},
        {"mat4 *= s",
         [&] {
             mat4 m = a;
             // Compared with a * 2, whose sixteen values an earlier row lists, so the two forms
             // must agree.
             m *= 2;
             return floats(m);
         }(),
         floats(a * 2)},
        // m *= S scales the columns of m (S is applied first), not its rows.
        {"mat4 *= mat4",
         [&] {
             mat4 m = a;
             // Row 0 is (1, 5, 9, 13) and becomes (1, 5 * 2, 9 * 3, 13). The opposite order would
             // leave row 0 alone and double row 1 instead. Different factors per axis are needed
             // to tell the two apart.
             m *= Scale(1, 2, 3);
             return floats(m);
         }(),
         {1, 10, 27, 13, 2, 12, 30, 14, 3, 14, 33, 15, 4, 16, 36, 16}},
        {"mat4 /= s",
         [&] {
             mat4 m = a;
             m /= 2;
             return floats(m);
         }(),
         floats(a / 2)},
    });
}
