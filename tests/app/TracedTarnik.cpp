#include "TracedTarnik.h"

#include "CameraCases.h"
#include "ProbeRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

std::string newTracePath() {
    static int counter = 0;
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tarnik-app-" + std::to_string(getpid()) +
           "-" + std::to_string(++counter) + ".trace";
}

// The shape library hands out its eight vertex array names in this order.
const char* const PrimitiveOrder[] = {"cylinder", "wire cylinder", "cube",    "wire cube",
                                      "disk",     "wire disk",     "steiner", "wire steiner"};

}  // namespace

TracedTarnik::TracedTarnik(TarnikOptions options, const std::string& program)
    : path_(newTracePath()) {
    options.wrapper = {"apitrace", "trace", "--output", path_};
    // A probe build (tarnik_probe) reports each frame's camera and view to this file; the
    // probe appends to it, so it is made empty first. Other programs leave it empty.
    std::ofstream(reportPath()).close();
    options.env.emplace_back(ProbeReportVariable, reportPath());
    try {
        app_ = std::make_unique<TarnikApp>(program, options);
        waitForFirstPicture(*app_);
    } catch (...) {
        app_.reset();
        std::remove(path_.c_str());  // no destructor runs for a half-built object
        std::remove(reportPath().c_str());
        throw;
    }
    startFrames_ = app_->frames();
}

TracedTarnik::~TracedTarnik() {
    app_.reset();
    std::remove(path_.c_str());
    std::remove(reportPath().c_str());
}

int TracedTarnik::mark() { return app_->frames() - startFrames_; }

int TracedTarnik::finish(const std::string& quitKey) {
    inputFrames_ = mark();
    const int status = app_->quit(quitKey);
    trace_ = std::make_unique<GlTrace>(path_);
    return status;
}

const GlFrame& TracedTarnik::frame(int mark) const {
    if (!trace_)
        throw std::logic_error("TracedTarnik: call finish() before reading frames");
    const long index = long(trace_->frames().size()) - 1 - (inputFrames_ - mark);
    if (index < 0 || index >= long(trace_->frames().size()))
        throw std::out_of_range("TracedTarnik: no frame for mark " + std::to_string(mark) +
                                " in a trace of " + std::to_string(trace_->frames().size()) +
                                " frames");
    return trace_->frames()[index];
}

double TracedTarnik::location(const std::string& uniform) const {
    const long location = trace_->uniformLocation(uniform);
    if (location < 0)
        throw std::runtime_error("TracedTarnik: the program never looked up \"" + uniform + "\"");
    return double(location);
}

std::vector<Draw> TracedTarnik::draws(int mark) const {
    std::map<double, std::string> primitives;  // vertex array name -> primitive
    for (const GlCall* c : trace_->find("glGenVertexArrays")) {
        const std::vector<double> names = c->numbers("arrays");
        for (size_t i = 0; i < names.size() && i < 8; ++i)
            primitives[names[i]] = PrimitiveOrder[i];
    }
    const double modelView = location("model_view"), modelColor = location("model_color");
    std::vector<Draw> found;
    Draw state;
    for (const GlCall* call : displayCalls(mark)) {
        const GlCall& c = *call;
        if (c.name == "glUniformMatrix4fv" && c.number("location") == modelView) {
            state.modelView = uploadedMatrix(c);
        } else if (c.name == "glUniform4fv" && c.number("location") == modelColor) {
            const std::vector<double> v = c.numbers("value");
            state.color =
                vec4(GLfloat(v.at(0)), GLfloat(v.at(1)), GLfloat(v.at(2)), GLfloat(v.at(3)));
        } else if (c.name == "glBindVertexArray") {
            const auto it = primitives.find(c.number("array"));
            state.primitive = it == primitives.end() ? "?" : it->second;
        } else if (c.name == "glDrawArrays") {
            state.mode = c.text("mode");
            state.count = int(c.number("count"));
            found.push_back(state);
        }
    }
    return found;
}

std::vector<mat4> TracedTarnik::modelViews(int mark) const {
    const double modelView = location("model_view");
    std::vector<mat4> found;
    for (const GlCall* c : frame(mark).find("glUniformMatrix4fv"))
        if (c->number("location") == modelView)
            found.push_back(uploadedMatrix(*c));
    return found;
}

mat4 TracedTarnik::view(int mark) const {
    if (!trace_)
        throw std::logic_error("TracedTarnik: call finish() before reading views");
    std::vector<CameraState> states;
    std::string bad;
    std::ifstream in(reportPath(), std::ios::binary);
    const std::string reports{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!probeFrames(reports, states, bad))
        throw std::runtime_error("TracedTarnik: " + bad);
    if (states.empty())
        throw std::runtime_error(
            "TracedTarnik: the program reported no view; only a probe "
            "build such as tarnik_probe does");
    // One report per swap, like the trace's frames: count back from the last one.
    const long index = long(states.size()) - 1 - (inputFrames_ - mark);
    if (index < 0 || index >= long(states.size()))
        throw std::out_of_range("TracedTarnik: no view for mark " + std::to_string(mark) +
                                " among " + std::to_string(states.size()) + " reports");
    const CameraState& state = states[index];
    if (!state.haveView)
        throw std::runtime_error("TracedTarnik: the frame named no view matrix");
    mat4 v;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            v[i][j] = GLfloat(state.view[4 * i + j]);
    // The program uploads the view itself before the world's first draw: a frame that
    // uploaded no such matrix is not the one the report was for.
    for (const mat4& upload : modelViews(mark))
        if (maxDifference(upload, v) < 1e-4)
            return v;
    throw std::runtime_error("TracedTarnik: the frame at mark " + std::to_string(mark) +
                             " never uploaded the view matrix the probe reported for it");
}

mat4 TracedTarnik::projection(int mark) const {
    const double projection = location("projection");
    for (const GlCall* c : frame(mark).find("glUniformMatrix4fv"))
        if (c->number("location") == projection)
            return uploadedMatrix(*c);
    throw std::runtime_error("TracedTarnik: the frame uploaded no projection");
}

std::vector<const GlCall*> TracedTarnik::displayCalls(int mark) const {
    const std::vector<GlCall>& calls = frame(mark).calls;
    size_t first = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "glClear")
            first = i;
    std::vector<const GlCall*> found;
    for (size_t i = first; i < calls.size(); ++i)
        if (!calls[i].fake)
            found.push_back(&calls[i]);
    return found;
}

std::vector<std::string> TracedTarnik::drawing(int mark) const {
    std::vector<std::string> lines;
    for (const GlCall* c : displayCalls(mark))
        if (c->name.rfind("glUniform", 0) == 0 || c->name == "glDrawArrays" ||
            c->name == "glBindVertexArray")
            lines.push_back(c->line.substr(c->line.find(' ') + 1));
    return lines;
}

const Draw& findDraw(const std::vector<Draw>& draws, const std::string& primitive,
                     const vec4& color) {
    for (const Draw& d : draws) {
        const bool sameColor =
            std::fabs(d.color.x - color.x) < 1e-6 && std::fabs(d.color.y - color.y) < 1e-6 &&
            std::fabs(d.color.z - color.z) < 1e-6 && std::fabs(d.color.w - color.w) < 1e-6;
        if (d.primitive == primitive && sameColor)
            return d;
    }
    throw std::runtime_error("the frame drew no " + primitive + " in that colour");
}

mat4 uploadedMatrix(const GlCall& upload) {
    const std::vector<double> v = upload.numbers("value");
    if (v.size() != 16)
        throw std::runtime_error("not one 4 x 4 matrix: " + upload.line);
    const bool rowMajor = upload.text("transpose") == "GL_TRUE";
    mat4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = GLfloat(rowMajor ? v[4 * i + j] : v[4 * j + i]);
    return m;
}

double maxDifference(const mat4& a, const mat4& b) {
    double d = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d = std::max(d, std::fabs(double(a[i][j]) - double(b[i][j])));
    return d;
}

mat4 startView() {
    const GLfloat a = GLfloat(1 / std::sqrt(5.0));
    const mat4 rotation(vec4(1, 0, 0, 0), vec4(0, 2 * a, -a, 0), vec4(0, a, 2 * a, 0),
                        vec4(0, 0, 0, 1));
    return rotation * Translate(0, -20, -30);
}

mat4 inverseView(const mat4& view) {
    mat4 inverse = transpose(view);
    inverse[3] = vec4(0, 0, 0, 1);
    const vec4 c(view[0][3], view[1][3], view[2][3], 0);
    const vec4 eye = -(inverse * c);
    for (int i = 0; i < 3; ++i)
        inverse[i][3] = eye[i];
    return inverse;
}

// ---- Pictures ---------------------------------------------------------------------------

bool isGrey(Pixel p) { return p.r == p.g && p.g == p.b && (p.r == 127 || p.r == 128); }

Blob blob(const Image& image, Pixel colour) {
    Blob b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour) {
                ++b.count;
                b.x += x;
                b.y += y;
            }
    if (b.count > 0) {
        b.x /= b.count;
        b.y /= b.count;
    }
    return b;
}

ScreenPoint project(const mat4& projection, const mat4& modelView, const vec4& point, int width,
                    int height) {
    const vec4 clip = projection * (modelView * point);
    // Pixel centres: window x runs 0..width from the left edge, y 0..height from the top.
    return {(clip.x / clip.w + 1) / 2 * width, (1 - clip.y / clip.w) / 2 * height};
}

namespace {

int run(const Image& image, int x, int y, int dx, int dy, Pixel colour) {
    if (image.at(x, y) != colour)
        return 0;
    int length = 1;
    for (int s : {-1, 1})
        for (int i = x + s * dx, j = y + s * dy;
             i >= 0 && j >= 0 && i < image.width && j < image.height && image.at(i, j) == colour;
             i += s * dx, j += s * dy)
            ++length;
    return length;
}

}  // namespace

int runAcross(const Image& image, int x, int y, Pixel colour) {
    return run(image, x, y, 1, 0, colour);
}
int runDown(const Image& image, int x, int y, Pixel colour) {
    return run(image, x, y, 0, 1, colour);
}

bool near(const Image& image, ScreenPoint p, Pixel colour, int radius) {
    const int cx = int(std::floor(p.x)), cy = int(std::floor(p.y));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && image.at(x, y) == colour)
                return true;
    return false;
}
