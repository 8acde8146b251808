// VertexArrays.h: the owned heap arrays of the parametric primitives.
//
// Cylinder, Disk, Steiner and their wire twins size their arrays from their
// constructor arguments, so they keep them on the heap and own them. These
// helpers are the only place that allocates, copies or frees such an array,
// which keeps every copy deep: no two primitives ever share an array.
#ifndef VERTEXARRAYS_H
#define VERTEXARRAYS_H

#include "Kovra.h"

#include <algorithm>

// A new array of `count` zero vectors (vec4() is (0, 0, 0, 0)).
inline vec4* newVertexArray(int count) { return new vec4[count]; }

// A new array holding a copy of `count` elements of `source`; null stays null.
inline vec4* copyVertexArray(const vec4* source, int count) {
    if (source == nullptr) {
        return nullptr;
    }
    vec4* copy = newVertexArray(count);
    std::copy(source, source + count, copy);
    return copy;
}

// Replaces `target` by a copy of `source`. The copy is made before the old
// array is freed, so assigning a primitive to itself is safe.
inline void assignVertexArray(vec4*& target, const vec4* source, int count) {
    vec4* copy = copyVertexArray(source, count);
    delete[] target;
    target = copy;
}

inline void deleteVertexArray(vec4*& array) {
    delete[] array;
    array = nullptr;
}

#endif  // VERTEXARRAYS_H
