// Pictures.h: comparing window pictures in the reliability tests.
#pragma once

#include "Image.h"

#include <gtest/gtest.h>

#include <string>

// Exact comparison: the same state drawn by the same driver gives the same
// pixels. On a difference both pictures are written as PNG files beside the
// test's temporary files, and the message names them.
inline ::testing::AssertionResult samePicture(const Image& actual, const Image& expected,
                                              const std::string& name) {
    if (actual.width == expected.width && actual.height == expected.height &&
        actual.countDifferent(expected) == 0) {
        return ::testing::AssertionSuccess();
    }
    const std::string base = ::testing::TempDir() + name;
    actual.writePng(base + "-actual.png");
    expected.writePng(base + "-expected.png");
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << name << ": the pictures differ (" << actual.width << " x " << actual.height << " vs "
            << expected.width << " x " << expected.height;
    if (actual.width == expected.width && actual.height == expected.height) {
        failure << ", " << actual.countDifferent(expected) << " pixels";
    }
    return failure << "); see " << base << "-actual.png and -expected.png";
}
