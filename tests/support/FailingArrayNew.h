// FailingArrayNew.h: array allocations (new[]) that fail on demand, and a
// count of the arrays alive, for tests of what code does when memory runs
// out.
//
// It replaces the global operator new[] and delete[] of the whole test
// program, so include it in exactly ONE source file of a test binary. All
// other allocations (new, malloc, the driver's) are left alone.
//
//     {
//         FailArrayNew failing(2);          // the 2nd array allocation from now fails
//         EXPECT_THROW(a = b, std::bad_alloc);
//     }                                      // no failure any more
//     EXPECT_EQ(liveArrays(), before);      // nothing leaked
//
// The throwing form then throws std::bad_alloc and the nothrow form returns
// null. The arrays come from malloc and go back to free, so the sanitizer
// build still sees every overflow and leak of them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace failing_array_new {
inline long countdown = 0;  // allocations until the failing one; 0: none fails
inline long live = 0;       // arrays allocated and not yet freed

// True when this allocation is the one that must fail.
inline bool failsNow() { return countdown > 0 && --countdown == 0; }

inline void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p != nullptr) {
        ++live;
    }
    return p;
}
}  // namespace failing_array_new

// Makes the n-th array allocation from now (1: the next) fail, once, while
// it is in scope.
class FailArrayNew {
public:
    explicit FailArrayNew(long n) { failing_array_new::countdown = n; }
    ~FailArrayNew() { failing_array_new::countdown = 0; }
    FailArrayNew(const FailArrayNew&) = delete;
    FailArrayNew& operator=(const FailArrayNew&) = delete;

    // Whether the failing allocation has come yet.
    bool failed() const { return failing_array_new::countdown == 0; }
};

// Arrays allocated with new[] and not yet freed with delete[].
inline long liveArrays() { return failing_array_new::live; }

void* operator new[](std::size_t size) {
    if (failing_array_new::failsNow()) {
        throw std::bad_alloc();
    }
    void* p = failing_array_new::allocate(size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return failing_array_new::failsNow() ? nullptr : failing_array_new::allocate(size);
}

void operator delete[](void* p) noexcept {
    if (p != nullptr) {
        --failing_array_new::live;
        std::free(p);
    }
}

void operator delete[](void* p, std::size_t) noexcept { operator delete[](p); }

void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete[](p); }
