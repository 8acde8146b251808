// MeshBuffer.cpp: upload and draw of a primitive's vertex data.
#include "MeshBuffer.h"

#include <cstdint>

// Byte offsets into a buffer are passed to OpenGL disguised as pointers.
static const GLvoid* bufferOffset(GLsizeiptr bytes) {
    return reinterpret_cast<const GLvoid*>(static_cast<std::intptr_t>(bytes));
}

void uploadMesh(GLint vao, GLint program, const vec4* points, const vec4* colors, int numVertices) {
    glBindVertexArray(vao);

    // The buffer's name is not kept: the vertex array object refers to it,
    // and both live as long as the GL context.
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);

    GLsizeiptr csize = GLsizeiptr(numVertices) * GLsizeiptr(sizeof(vec4));
    glBufferData(GL_ARRAY_BUFFER, 2 * csize, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, csize, points);
    glBufferSubData(GL_ARRAY_BUFFER, csize, csize, colors);

    GLuint vPosition = glGetAttribLocation(program, "vPosition");
    glEnableVertexAttribArray(vPosition);
    glVertexAttribPointer(vPosition, 4, GL_FLOAT, GL_FALSE, 0, bufferOffset(0));

    GLuint vColor = glGetAttribLocation(program, "vColor");
    glEnableVertexAttribArray(vColor);
    glVertexAttribPointer(vColor, 4, GL_FLOAT, GL_FALSE, 0, bufferOffset(csize));

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void drawMesh(GLint vao, GLenum mode, int numVertices) {
    glBindVertexArray(vao);
    glDrawArrays(mode, 0, numVertices);
    glBindVertexArray(0);
}
