#include "LabelFont.h"

#include <cstring>
#include <stdexcept>

namespace {

const int GlyphWidth = 5, GlyphHeight = 9, Advance = 6;

// The letters as they look, 13 to a sheet, one every Advance characters: rows 0 and 1 hold
// the ascenders (b d f h k l t) and the dots of i and j, rows 2 to 6 the body of every
// letter, rows 7 and 8 the descenders (g j p q y).
const char* const AToM[GlyphHeight] = {
    "..... #.... ..... ....# ..... ..##. ..... #.... ..#.. ...#. #.... .##.. .....",
    "..... #.... ..... ....# ..... .#... ..... #.... ..... ..... #.... ..#.. .....",
    ".###. #.##. .#### .##.# .###. ####. .#### #.##. .##.. ..##. #..#. ..#.. ##.#.",
    "....# ##..# #.... #..## #...# .#... #...# ##..# ..#.. ...#. #.#.. ..#.. #.#.#",
    ".#### #...# #.... #...# ##### .#... #...# #...# ..#.. ...#. ##... ..#.. #.#.#",
    "#...# #...# #.... #...# #.... .#... #...# #...# ..#.. ...#. #.#.. ..#.. #.#.#",
    ".#### ####. .#### .#### .###. .#... .#### #...# .###. ...#. #..#. .###. #.#.#",
    "..... ..... ..... ..... ..... ..... ....# ..... ..... #..#. ..... ..... .....",
    "..... ..... ..... ..... ..... ..... .###. ..... ..... .##.. ..... ..... .....",
};
const char* const NToZ[GlyphHeight] = {
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... .#... ..... ..... ..... ..... ..... .....",
    "#.##. .###. ####. .#### #.##. .#### ####. #...# #...# #...# #...# #...# #####",
    "##..# #...# #...# #...# ##..# #.... .#... #...# #...# #...# .#.#. #...# ...#.",
    "#...# #...# #...# #...# #.... .###. .#... #...# #...# #.#.# ..#.. #...# ..#..",
    "#...# #...# #...# #...# #.... ....# .#..# #..## .#.#. #.#.# .#.#. #...# .#...",
    "#...# .###. ####. .#### #.... ####. ..##. .##.# ..#.. .#.#. #...# .#### #####",
    "..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... ....# .....",
    "..... ..... #.... ....# ..... ..... ..... ..... ..... ..... ..... .###. .....",
};

// The digits and the signs of numbers, "0123456789-.:", in the same way: the digits stand
// from row 0 to row 6.
const char* const Signs[GlyphHeight] = {
    ".###. ..#.. .###. .###. ...#. ##### ..##. ##### .###. .###. ..... ..... .....",
    "#...# .##.. #...# #...# ..##. #.... .#... ....# #...# #...# ..... ..... .....",
    "#..## ..#.. ....# ....# .#.#. ####. #.... ...#. #...# #...# ..... ..... .##..",
    "#.#.# ..#.. ...#. ..##. #..#. ....# ####. ..#.. .###. .#### .###. ..... .....",
    "##..# ..#.. ..#.. ....# ##### ....# #...# .#... #...# ....# ..... ..... .....",
    "#...# ..#.. .#... #...# ...#. #...# #...# .#... #...# ...#. ..... .##.. .##..",
    ".###. .###. ##### .###. ...#. .###. .###. .#... .###. .##.. ..... .##.. .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
    "..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... ..... .....",
};
const char* const SignOrder = "0123456789-.:";

// Whether the font pixel at (column, row) of `letter` is lit; a space has none.
bool lit(char letter, int column, int row) {
    if (letter == ' ')
        return false;
    if (letter >= 'a' && letter <= 'z') {
        const char* const* sheet = letter < 'n' ? AToM : NToZ;
        return sheet[row][(letter - 'a') % 13 * Advance + column] == '#';
    }
    const char* sign = letter != '\0' ? std::strchr(SignOrder, letter) : nullptr;
    if (!sign)
        throw std::out_of_range(std::string("the label font has no glyph for '") + letter + "'");
    return Signs[row][(sign - SignOrder) * Advance + column] == '#';
}

}  // namespace

void label(Image& picture, int x, int y, const std::string& text, int scale, Pixel color) {
    for (char letter : text) {
        for (int row = 0; row < GlyphHeight; ++row)
            for (int column = 0; column < GlyphWidth; ++column)
                if (lit(letter, column, row))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            picture.set(x + column * scale + dx, y + row * scale + dy, color);
        x += Advance * scale;
    }
}
