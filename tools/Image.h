// Image: an RGB picture read back from a window, with PNG input and output.
//
// Pixels are stored row by row from the top-left corner, three bytes (r, g, b) each, the
// way X and PNG both count rows. at(x, y) uses the same window coordinates as the mouse:
// x to the right, y downwards. Note that glReadPixels would count y upwards instead.
//
//     Image a = app.shot();
//     Pixel centre = a.at(a.width / 2, a.height / 2);
//     EXPECT_EQ(centre, (Pixel{255, 255, 255}));
//     a.writePng("/tmp/frame.png");
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct Pixel {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
};

// Prints "(r, g, b)", so that failed comparisons in tests are readable.
std::ostream& operator<<(std::ostream& out, const Pixel& p);

class Image {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes

    Image() = default;
    Image(int w, int h, Pixel fill = {});

    Pixel at(int x, int y) const;
    void set(int x, int y, Pixel p);

    bool operator==(const Image& o) const;
    bool operator!=(const Image& o) const { return !(*this == o); }

    // Number of pixels that differ from the other image (which must have the same size).
    int countDifferent(const Image& other) const;

    // Writes an 8-bit RGB PNG, whole or not at all, and only where a picture belongs: at a
    // name that is free or that holds a regular file, which the new picture then replaces
    // once it has been written completely (under a temporary name of its own beside it).
    // Anything else at `path` (a FIFO, a device, a symbolic link, a folder) is left alone.
    // Throws std::runtime_error, saying why, when the file cannot be written: what is at
    // `path`, or the system's reason (a full disk, a file-size limit).
    void writePng(const std::string& path) const;

    // Why writePng cannot write to `path`, or "" when it can as far as can be told
    // beforehand: the folder exists and the name is free or a regular file's.
    static std::string whyNotWritable(const std::string& path);

    // Reads a PNG in any of its pixel formats as 8-bit RGB (alpha is dropped), such as the
    // ones writePng writes. Throws std::runtime_error if the file cannot be read or is not
    // a PNG.
    static Image readPng(const std::string& path);
};
