// MeshBuffer.h: the GPU side shared by all eight primitive meshes.
//
// Every primitive keeps its vertex positions and colours in two arrays of
// vec4 on the CPU. uploadMesh writes them into one new array buffer, laid
// out as two blocks, positions first:
//
//     byte 0                    byte numVertices * 16       byte 2 * numVertices * 16
//     | x y z w | x y z w | ... | r g b a | r g b a | ... |
//       points[0] points[1]       colors[0] colors[1]
//
// and records in the vertex array object `vao` that the shader attribute
// "vPosition" reads the first block and "vColor" the second. drawMesh draws
// the vertices with one glDrawArrays call. Neither sets a uniform.
#ifndef MESHBUFFER_H
#define MESHBUFFER_H

#include "Kovra.h"

void uploadMesh(GLint vao, GLint program, const vec4* points, const vec4* colors, int numVertices);

void drawMesh(GLint vao, GLenum mode, int numVertices);

#endif  // MESHBUFFER_H
