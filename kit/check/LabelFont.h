// LabelFont: the bitmap font of the pictures' labels: the lower-case letters, the digits,
// the signs of numbers ("-", ".", ":") and the space, each 5 pixels wide and 9 high.
#pragma once

#include "Image.h"

#include <string>

// Writes `text` into the picture in `color` (white unless given) with its top left corner
// at (x, y), each font pixel `scale` pixels wide, a letter every 6 font pixels. Throws
// std::out_of_range for a character the font has no glyph for.
void label(Image& picture, int x, int y, const std::string& text, int scale = 2,
           Pixel color = Pixel{255, 255, 255});
