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
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <memory>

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

// One array to replace: `target` is to become a copy of `source`.
struct VertexArrayCopy {
    vec4*& target;
    const vec4* source;
};

// A primitive has at most three arrays: points, colors and normals.
const std::size_t MaxVertexArrays = 3;

// Replaces every target by a copy of its source, `count` elements long, all
// or nothing: every copy is made before any old array is freed. If one of
// the allocations fails, the copies made so far are freed, the failure goes
// on to the caller and every target still holds its old array. Copying a
// primitive's arrays from themselves is safe for the same reason.
inline void assignVertexArrays(int count, std::initializer_list<VertexArrayCopy> arrays) {
    assert(arrays.size() <= MaxVertexArrays);
    std::unique_ptr<vec4[]> copies[MaxVertexArrays];  // freed here unless handed over
    std::size_t i = 0;
    for (const VertexArrayCopy& array : arrays) {
        copies[i++].reset(copyVertexArray(array.source, count));
    }
    // Nothing below can fail.
    i = 0;
    for (const VertexArrayCopy& array : arrays) {
        delete[] array.target;
        array.target = copies[i++].release();
    }
}

inline void deleteVertexArray(vec4*& array) {
    delete[] array;
    array = nullptr;
}

#endif  // VERTEXARRAYS_H
