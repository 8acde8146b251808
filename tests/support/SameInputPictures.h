// SameInputPictures.h: the input cases that two builds of a program are given alike (xdrive's
// actions), and how the two pictures they then show are compared. The browser tests
// compare the web pages with the desktop programs this way, and the Windows tests the
// programs built for Windows, under Wine, with the Linux ones.
//
// Each picture is drawn by a software rasteriser (Mesa's llvmpipe, Chromium's SwiftShader).
// Two of them agree inside surfaces but may round an edge, a line or a depth tie
// differently, so pixels along edges and lines differ, by up to a whole channel (a black
// outline pixel on one side, the face colour on the other), mostly by one pixel's place.
// So a pixel counts as different only when no pixel at its place or next to it (3 x 3) in
// the other picture is within ChannelTolerance of it, and two pictures match when at most
// MaxDifferentShare of their pixels differ. A real difference moves whole shapes: one f
// press too few gives about 1000 such pixels (0.38 %).
#pragma once

#include "Image.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

const int ChannelTolerance = 24;
const double MaxDifferentShare = 0.0015;  // 0.15 %: 393 of the 262144 pixels

inline int channelDifference(Pixel p, Pixel q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

// Pixels of `a` that no pixel of `b` at the same place or next to it (3 x 3) matches.
inline int unmatched(const Image& a, const Image& b) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool matched = false;
            for (int ny = std::max(0, y - 1); ny <= std::min(b.height - 1, y + 1) && !matched; ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(b.width - 1, x + 1) && !matched;
                     ++nx)
                    matched = channelDifference(a.at(x, y), b.at(nx, ny)) <= ChannelTolerance;
            count += matched ? 0 : 1;
        }
    return count;
}

struct Difference {
    int plain = 0;    // pixels with a channel differing by more than the tolerance
    int shifted = 0;  // of those, pixels that are no one-pixel shift either (see above)
    int pixels = 512 * 512;
    double share() const { return shifted / double(pixels); }
};

// Two pictures of the same size.
inline Difference compare(const Image& a, const Image& b) {
    Difference d;
    d.pixels = a.width * a.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            d.plain += channelDifference(a.at(x, y), b.at(x, y)) > ChannelTolerance ? 1 : 0;
    d.shifted = std::max(unmatched(a, b), unmatched(b, a));
    return d;
}

// ---------------------------------------------------------------------------------------
// The same input to both builds gives the same picture: every key, every drag, and the
// reset between them.
// ---------------------------------------------------------------------------------------
struct InputCase {
    const char* name;
    std::vector<std::string> actions;
};

inline const std::vector<InputCase> InputCases = {
    {"Start", {}},
    {"TwelveF", {"key:f*12"}},
    {"FAndB", {"key:f*12", "key:b*5"}},
    {"Up", {"key:Up*10"}},
    {"Down", {"key:Down*10"}},
    {"Left", {"key:Left*10"}},
    {"Right", {"key:Right*10"}},
    {"Insert", {"key:Insert*10"}},
    {"PageUp", {"key:Prior*10"}},
    {"Home", {"key:Home*10"}},
    {"End", {"key:End*10"}},
    {"LeftDragAboutOrigin", {"drag:left:60:-30"}},
    {"LeftDragAboutMarker", {"key:t", "drag:left:60:-30"}},
    {"RightDrag", {"drag:right:40:20"}},
    {"MiddleDrag", {"drag:middle:30:10"}},
    {"ResetAfterMoves",
     {"key:f*5", "key:Up*5", "key:t", "drag:left:40:10", "drag:right:20:20", "drag:middle:10:10",
      "key:r"}},
    // After r the tumble point is the origin again and the drag anchor is reset.
    {"ResetThenDrag", {"key:t", "drag:left:40:0", "key:r", "drag:left:60:0"}},
};
