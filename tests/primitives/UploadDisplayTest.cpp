// UploadDisplayTest.cpp: createVAO and draw of the eight primitives, as the
// shape library builds them, through the real driver (Mesa) on a private
// virtual X server. What the driver holds afterwards is read back with
// glGet*: the buffer, the attribute layout and the primitives drawn.
#include "GlContext.h"
#include "PrimitiveCases.h"
#include "VertexTestUtil.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class Case>
class PrimitiveOnDisplay : public ::testing::Test {};
TYPED_TEST_SUITE(PrimitiveOnDisplay, AllPrimitives, PrimitiveName);

GLint integer(GLenum what) {
    GLint value = -1;
    glGetIntegerv(what, &value);
    return value;
}

// One attribute of the bound vertex array object, as the driver holds it.
struct Attribute {
    GLint enabled, size, type, normalized, stride, buffer;
    std::intptr_t offset;
};

Attribute attribute(GLuint location) {
    Attribute a{};
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &a.buffer);
    GLvoid* pointer = nullptr;
    glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    a.offset = reinterpret_cast<std::intptr_t>(pointer);
    return a;
}

// After createVAO: one buffer of 2 * numVertices * 16 bytes holding the
// points, then the colours; "vPosition" reads 4 floats from byte 0 and
// "vColor" 4 floats from byte numVertices * 16, both enabled; nothing is
// left bound.
TYPED_TEST(PrimitiveOnDisplay, UploadsPointsThenColorsIntoOneBuffer) {
    GlContext& gl = GlContext::get();
    ASSERT_NE(gl.program(), 0u);
    typename TypeParam::Mesh mesh = TypeParam::make();
    ASSERT_EQ(mesh.numVertices, TypeParam::vertices);
    const GLint name = newVertexArrayName();
    mesh.createVAO(name, gl.program());
    EXPECT_EQ(GlContext::drainErrors(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(mesh.vao, name);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_EQ(integer(GL_ARRAY_BUFFER_BINDING), 0);

    const GLsizeiptr block = GLsizeiptr(TypeParam::vertices) * 16;
    glBindVertexArray(name);
    const Attribute position = attribute(glGetAttribLocation(gl.program(), "vPosition"));
    const Attribute color = attribute(glGetAttribLocation(gl.program(), "vColor"));
    glBindVertexArray(0);
    for (const Attribute& a : {position, color}) {
        EXPECT_EQ(a.enabled, GL_TRUE);
        EXPECT_EQ(a.size, 4);
        EXPECT_EQ(a.type, GL_FLOAT);
        EXPECT_EQ(a.normalized, GL_FALSE);
        EXPECT_EQ(a.stride, 0);
    }
    EXPECT_EQ(position.offset, 0);
    EXPECT_EQ(color.offset, block);
    ASSERT_NE(position.buffer, 0);
    EXPECT_EQ(color.buffer, position.buffer);

    glBindBuffer(GL_ARRAY_BUFFER, position.buffer);
    GLint size = 0, usage = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
    ASSERT_EQ(size, 2 * block);
    EXPECT_EQ(usage, GL_STATIC_DRAW);
    std::vector<vec4> contents(2 * TypeParam::vertices);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, contents.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(GlContext::drainErrors(), GLenum(GL_NO_ERROR));
    // Byte for byte, through memcmp: the upload must not convert anything.
    EXPECT_EQ(std::memcmp(contents.data(), &mesh.points[0], block), 0) << "position block";
    EXPECT_EQ(std::memcmp(contents.data() + TypeParam::vertices, &mesh.colors[0], block), 0)
        << "colour block";
}

// One draw() produces the primitive's triangles or lines, as the driver
// counts them; afterwards no vertex array object is bound. (The count does
// not tell a fan from a strip of the same length: the scene tests record
// the glDrawArrays call itself, mode included.)
TYPED_TEST(PrimitiveOnDisplay, DrawProducesItsPrimitivesAndUnbinds) {
    GlContext& gl = GlContext::get();
    typename TypeParam::Mesh mesh = TypeParam::make();
    mesh.createVAO(newVertexArrayName(), gl.program());

    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    mesh.draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING), 0);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    EXPECT_EQ(primitives, TypeParam::primitives);
    EXPECT_EQ(GlContext::drainErrors(), GLenum(GL_NO_ERROR));
}

}  // namespace
