// Pictures: the picture of a failing case that --pictures asks for.
#pragma once

#include "Image.h"

#include <string>

// Writes the expected and the seen window side by side, with a grey gap between them and a
// label above each, "expected" and "yours", as a PNG at `path`.
void writePicture(const std::string& path, const Image& expected, const Image& seen);
