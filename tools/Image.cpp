#include "Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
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

// What is at `path` when it is not a regular file, in words ("a FIFO (named pipe)").
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The folder part of `path` ("." for a bare name) and the name in it.
std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A name for the picture while it is being written: hidden, beside `name` in `folder`,
// unguessable (so that nobody can put a link there first), and within the 255 bytes a
// file name may have however long `name` is.
std::string temporaryName(const std::string& folder, const std::string& name) {
    unsigned char random[8] = {};
    if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
        throw std::runtime_error("Image::writePng: no random numbers for a temporary name");
    char suffix[2 * sizeof random + 1];
    for (size_t i = 0; i < sizeof random; ++i)
        std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
    return folder + "/." + name.substr(0, 200) + ".partial-" + suffix;
}

// Writes all of `bytes` to `fd`; false, with errno set, when the system refuses some.
bool writeAll(int fd, const std::vector<unsigned char>& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string Image::whyNotWritable(const std::string& path) {
    const auto [folder, name] = splitPath(path);
    if (name.empty())
        return path + " names a folder, not a file";
    struct stat folderStatus;
    if (stat(folder.c_str(), &folderStatus) != 0)
        return errno == ENOENT
                   ? "the folder " + folder + " does not exist"
                   : "the folder " + folder + " cannot be used (" + std::strerror(errno) + ")";
    if (!S_ISDIR(folderStatus.st_mode))
        return folder + " is not a folder";
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? "" : path + ": " + std::strerror(errno);
    if (S_ISREG(status.st_mode))
        return "";
    return path + " is " + kindOf(status.st_mode) +
           ": a picture goes only to a new file or over a regular file";
}

// The picture goes to a temporary name beside the file and is renamed into place once it
// is whole, so that the file is either the whole new picture or what it was before. The
// temporary file is made anew (O_EXCL), never through a link (O_NOFOLLOW), and the rename
// replaces only a regular file or nothing: a FIFO, a device or a link at `path` stays.
void Image::writePng(const std::string& path) const {
    const auto fail = [&](const std::string& why) {
        return std::runtime_error("Image::writePng: " + path + ": " + why);
    };
    std::vector<unsigned char> file;
    if (width <= 0 || height <= 0 ||
        !stbi_write_png_to_func(appendBytes, &file, width, height, 3, rgb.data(), width * 3))
        throw fail("cannot encode the picture");
    const std::string problem = whyNotWritable(path);
    if (!problem.empty())
        throw std::runtime_error("Image::writePng: " + problem);

    const auto [folder, name] = splitPath(path);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(folder, name);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            throw fail(std::string("cannot write the file (") + std::strerror(errno) + ")");
    }
    if (fd < 0)
        throw fail("cannot make a temporary file beside it");
    bool written = writeAll(fd, file);
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        throw fail(std::string("cannot write the file (") + std::strerror(error) + ")");
    }
    // Into a free name only while it is still free; over a regular file only if that is
    // what is there now.
    int renamed = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL)  // a file system that cannot say "only if free"
        renamed = std::rename(temporary.c_str(), path.c_str());
    if (renamed != 0 && errno == EEXIST) {
        const std::string now = whyNotWritable(path);
        if (!now.empty()) {
            unlink(temporary.c_str());
            throw std::runtime_error("Image::writePng: " + now);
        }
        renamed = std::rename(temporary.c_str(), path.c_str());
    }
    if (renamed != 0) {
        error = errno;
        unlink(temporary.c_str());
        throw fail(std::string("cannot write the file (") + std::strerror(error) + ")");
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
