#include "Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ")";
}

Image::Image(int w, int h, Pixel fill) : width(w), height(h), rgb(size_t(w) * h * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

Pixel Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("Image::at: pixel outside the image");
    const size_t i = (size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::set(int x, int y, Pixel p) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("Image::set: pixel outside the image");
    const size_t i = (size_t(y) * width + x) * 3;
    rgb[i] = p.r;
    rgb[i + 1] = p.g;
    rgb[i + 2] = p.b;
}

bool Image::operator==(const Image& o) const {
    return width == o.width && height == o.height && rgb == o.rgb;
}

int Image::countDifferent(const Image& other) const {
    if (width != other.width || height != other.height)
        throw std::invalid_argument("Image::countDifferent: the sizes differ");
    int count = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (rgb[i] != other.rgb[i] || rgb[i + 1] != other.rgb[i + 1] ||
            rgb[i + 2] != other.rgb[i + 2])
            ++count;
    return count;
}

// ---- PNG ------------------------------------------------------------------------------
// Through stb's single-file libraries (Debian's libstb-dev): stb_image_write encodes,
// stb_image decodes. Each header holds its implementation behind a macro, defined here
// and nowhere else; STATIC keeps stb's functions private to this file, and
// STBI_ONLY_PNG leaves out the decoders of the other formats.

namespace {

// Collects what stb_image_write writes.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

// The picture goes to a temporary name beside the file and is renamed into place once it
// is whole, so that the file is either the whole new picture or what it was before.
void Image::writePng(const std::string& path) const {
    const auto fail = [&](const std::string& why) {
        return std::runtime_error("Image::writePng: " + path + ": " + why);
    };
    std::vector<unsigned char> file;
    if (width <= 0 || height <= 0 ||
        !stbi_write_png_to_func(appendBytes, &file, width, height, 3, rgb.data(), width * 3))
        throw fail("cannot encode the picture");

    const std::string temporary = path + ".partial-" + std::to_string(getpid());
    std::ofstream out(temporary, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw fail("cannot write the file");
    }
}

Image Image::readPng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 3);
    if (pixels == nullptr)
        throw std::runtime_error("Image::readPng: " + path + ": " + stbi_failure_reason());
    Image image;
    image.width = w;
    image.height = h;
    image.rgb.assign(pixels, pixels + size_t(w) * h * 3);
    stbi_image_free(pixels);
    return image;
}
