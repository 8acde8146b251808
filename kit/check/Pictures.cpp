#include "Pictures.h"

#include "LabelFont.h"

#include <algorithm>

void writePicture(const std::string& path, const Image& expected, const Image& seen) {
    const int gap = 8, band = 24;  // the band above the windows holds the labels
    Image both(expected.width + gap + seen.width, band + std::max(expected.height, seen.height),
               Pixel{64, 64, 64});
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            both.set(x, band + y, expected.at(x, y));
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x)
            both.set(expected.width + gap + x, band + y, seen.at(x, y));
    label(both, 4, 4, "expected");
    label(both, expected.width + gap + 4, 4, "yours");
    both.writePng(path);
}
