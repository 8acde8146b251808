#include "Image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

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
// A PNG file is an 8-byte signature followed by chunks: length (4 bytes, big-endian),
// type (4 letters), data, and a CRC-32 of type and data. We write three chunks:
// IHDR (size and pixel format), one IDAT (the zlib-compressed rows, each row preceded by
// a filter byte, 0 = "none") and the empty IEND.

namespace {

const unsigned char Signature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

void putBigEndian(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(v >> 24);
    out.push_back(v >> 16);
    out.push_back(v >> 8);
    out.push_back(v);
}

uint32_t getBigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putChunk(std::vector<unsigned char>& out, const char* type,
              const std::vector<unsigned char>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

// The Paeth predictor of the PNG filter type 4.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

}  // namespace

void Image::writePng(const std::string& path) const {
    std::vector<unsigned char> raw;
    raw.reserve(size_t(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type "none"
        const auto row = rgb.begin() + size_t(y) * width * 3;
        raw.insert(raw.end(), row, row + width * 3);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("Image::writePng: compression failed");
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<uint32_t>(width));
    putBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace

    std::vector<unsigned char> file(Signature, Signature + 8);
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    if (!out)
        throw std::runtime_error("Image::writePng: cannot write " + path);
}

Image Image::readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto fail = [&](const char* why) {
        return std::runtime_error("Image::readPng: " + path + ": " + why);
    };
    if (file.size() < 8 || !std::equal(Signature, Signature + 8, file.begin()))
        throw fail("not a PNG file");

    int w = 0, h = 0, channels = 0;
    std::vector<unsigned char> packed;
    for (size_t pos = 8; pos + 12 <= file.size();) {
        const uint32_t length = getBigEndian(&file[pos]);
        if (pos + 12 + length > file.size())
            throw fail("truncated chunk");
        const std::string type(file.begin() + pos + 4, file.begin() + pos + 8);
        const unsigned char* data = &file[pos + 8];
        if (crc32(0L, &file[pos + 4], length + 4) != getBigEndian(data + length))
            throw fail("bad chunk checksum");
        if (type == "IHDR") {
            w = static_cast<int>(getBigEndian(data));
            h = static_cast<int>(getBigEndian(data + 4));
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
                throw fail("only 8-bit RGB or RGBA without interlacing is supported");
            channels = data[9] == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + length;
    }
    if (channels == 0)
        throw fail("no IHDR chunk");

    const size_t stride = size_t(w) * channels;
    std::vector<unsigned char> raw(size_t(h) * (stride + 1));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size())
        throw fail("bad image data");

    // Undo the row filters in place: each byte is predicted from its left (a), upper (b)
    // and upper-left (c) neighbours of the same channel.
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &raw[size_t(y) * (stride + 1) + 1];
        const unsigned char* up = y > 0 ? row - (stride + 1) : nullptr;
        const int filter = row[-1];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= size_t(channels) ? row[i - channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= size_t(channels) ? up[i - channels] : 0;
            int predicted;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = paeth(a, b, c);
                    break;
                default:
                    throw fail("unknown row filter");
            }
            row[i] = static_cast<unsigned char>(row[i] + predicted);
        }
        for (int x = 0; x < w; ++x)
            image.set(x, y, {row[x * channels], row[x * channels + 1], row[x * channels + 2]});
    }
    return image;
}
