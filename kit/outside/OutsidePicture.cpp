// tarnik_outside_picture: the outside view of the check's pictures (OutsideJob.h), drawn
// by a program of the kit's own: the application module in its starter form, as the kit
// keeps it (kit/CMakeLists.txt), never a student's. The expected camera is shown only
// here, so no submission ever sees it.
//
// It is linked next to the module and watches it through the GL recorder (GlRecorder.h):
// when the module reaches glutMainLoop its window, GL context, shader program and shapes
// are set up (initGL), and instead of entering the loop this draws each picture the job
// file in OutsideJobsVariable asks for into a framebuffer of its own, the expected camera
// in cyan and the student's in orange (their rods u, v, n red, green and blue; a camera
// with a number that is not finite is left out), writes it
// as a PNG and ends: status 0 when every picture was written, 1 when one was not (it says
// why on standard error).
#include "App.h"
#include "GlRecorder.h"
#include "Image.h"
#include "OutsideJob.h"
#include "OutsideView.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const vec4 ExpectedColor(0.0, 0.9, 1.0, 1.0);  // cyan
const vec4 YoursColor(1.0, 0.5, 0.0, 1.0);     // orange

// The program's camera as its globals describe it, placed as the job says.
SeenCamera seenCamera(const JobCamera& c, int width, int height) {
    SeenCamera seen = SeenCamera::ofProgram();
    seen.eye = vec4(GLfloat(c.eye[0]), GLfloat(c.eye[1]), GLfloat(c.eye[2]), GLfloat(c.eye[3]));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            seen.viewRotation[row][column] = GLfloat(c.rotation[size_t(row * 4 + column)]);
    seen.aspect = GLfloat(width) / GLfloat(height);
    seen.t = c.t;
    return seen;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string eyeWords(const JobCamera& c) {
    return number(c.eye[0]) + " " + number(c.eye[1]) + " " + number(c.eye[2]);
}

void reportOutsideCamera(const OutsideCamera& outside, const OutsideJob& job) {
    const char* path = std::getenv(OutsideReportVariable);
    if (!path)
        return;
    const vec4 p = outside.position(), t = outside.target();
    std::ofstream(path, std::ios::app)
        << "outside-picture eye " << number(p.x) << " " << number(p.y) << " " << number(p.z)
        << " target " << number(t.x) << " " << number(t.y) << " " << number(t.z) << " fovy "
        << number(OutsideCamera::Fovy) << " aspect " << number(outside.windowAspect()) << " near "
        << number(outside.nearPlane()) << " far " << number(outside.farPlane()) << " expected "
        << eyeWords(job.expected) << " yours " << eyeWords(job.yours) << " path " << job.picture
        << "\n";
}

// A colour and a depth buffer of the picture's size, bound for drawing while it lives.
class Framebuffer {
public:
    Framebuffer(int width, int height) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("the picture's framebuffer is not complete");
    }
    ~Framebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, buffers);
        glDeleteFramebuffers(1, &framebuffer);
    }
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

private:
    GLuint framebuffer = 0;
    GLuint buffers[2] = {0, 0};
};

void drawPicture(const OutsideJob& job) {
    const SeenCamera expected = seenCamera(job.expected, job.width, job.height);
    const SeenCamera yours = seenCamera(job.yours, job.width, job.height);
    // The start view that holds the expected camera, moved out as far as the student's
    // needs too. A camera with a number that is not finite (a NaN, say) is nowhere: only
    // its numbers, in the checker's panel, show it.
    std::vector<ShownCamera> shown;
    OutsideCamera outside;
    if (job.expected.finite()) {
        shown.push_back({expected, cameraColorsAll(ExpectedColor)});
        outside.reset(expected, GLfloat(job.width) / GLfloat(job.height));
    }
    if (job.yours.finite()) {
        shown.push_back({yours, cameraColorsAll(YoursColor)});
        if (job.expected.finite())
            outside.follow(yours);
        else
            outside.reset(yours, GLfloat(job.width) / GLfloat(job.height));
    }
    if (shown.empty())
        outside.reset(SeenCamera::ofProgram(), GLfloat(job.width) / GLfloat(job.height));

    Framebuffer framebuffer(job.width, job.height);
    glViewport(0, 0, job.width, job.height);
    drawOutsideView(outside, shown);
    std::vector<uint8_t> rgba(size_t(job.width) * size_t(job.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, job.width, job.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL counts rows from the bottom, the picture from the top.
    Image picture(job.width, job.height);
    for (int y = 0; y < job.height; ++y)
        for (int x = 0; x < job.width; ++x) {
            const uint8_t* p =
                &rgba[(size_t(job.height - 1 - y) * size_t(job.width) + size_t(x)) * 4];
            picture.set(x, y, Pixel{p[0], p[1], p[2]});
        }
    picture.writePng(job.picture);
    reportOutsideCamera(outside, job);
}

int drawPictures() {
    const char* path = std::getenv(OutsideJobsVariable);
    if (!path) {
        std::cerr << "tarnik_outside_picture: " << OutsideJobsVariable
                  << " names no file of pictures to draw\n";
        return 1;
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<OutsideJob> jobs;
    std::string bad;
    if (!file || !parseOutsideJobs(text.str(), jobs, bad)) {
        std::cerr << "tarnik_outside_picture: " << path << " cannot be read"
                  << (bad.empty() ? "" : ": " + bad) << "\n";
        return 1;
    }
    int status = 0;
    for (const OutsideJob& job : jobs) {
        try {
            drawPicture(job);
        } catch (const std::exception& e) {
            std::cerr << "tarnik_outside_picture: no picture " << job.picture << ": " << e.what()
                      << "\n";
            status = 1;
        }
    }
    return status;
}

void onCall(const RecordedCall& call) {
    if (call.kind == RecordedCall::MainLoop)
        std::exit(drawPictures());
}

// Made before main runs, so that it sees the module's glutMainLoop; keeps no calls.
struct Watch {
    GlRecorder recorder;
    Watch() {
        recorder.keep = false;
        recorder.onCall = onCall;
    }
} watch;

}  // namespace
