// PageOutside.cpp: the outside view in the page, on a canvas of its own beside the
// program's (see OutsideView.h for what it shows, OutsideCamera.h for its camera).
//
// The page's second canvas, #outside, has a WebGL 2 context of its own, made here the first
// time there is something to draw. A context cannot use another's GL objects, so the
// application's own initGL() is run once more in it, which makes the same shader program
// and the same shapes there. The module draws through the GL names in its globals (the
// program, its uniform locations and the shapes' vertex arrays, App.h, Globals.h, Shapes.h):
// around each outside frame they are the outside context's, then the program's again, and
// the program's context is made current again. Nothing of the program's own drawing
// changes: its context, its canvas and its GL state are never touched here.
//
// Each frame of the program (observeView, PageCamera.cpp) draws the outside view with the
// camera that frame was drawn with. The page calls the functions below (Module._outside...)
// for the outside view's own input, and when it shows or hides the view or its canvas
// changes size.
#include "PageOutside.h"

#include "App.h"
#include "OutsideView.h"

#include <array>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace {

const char* const Canvas = "#outside";

// The GL names the application module draws with: those of the context that is current.
struct GlNames {
    GLuint program = 0, projection = 0, modelView = 0, modelColor = 0;
    GLint vaos[8] = {};

    static GlNames inUse() {
        GlNames names;
        names.program = ::program;
        names.projection = ::projection;
        names.modelView = ::model_view;
        names.modelColor = ::model_color;
        GLint* vao = names.vaos;
        for (const GLint* shape : shapeArrays())
            *vao++ = *shape;
        return names;
    }
    void use() const {
        ::program = program;
        ::projection = projection;
        ::model_view = modelView;
        ::model_color = modelColor;
        const GLint* vao = vaos;
        for (GLint* shape : shapeArrays())
            *shape = *vao++;
    }

private:
    // Each shape's vertex array.
    static std::array<GLint*, 8> shapeArrays() {
        return {&shapes.myWireCube.vao,    &shapes.myCylinder.vao, &shapes.myWireCylinder.vao,
                &shapes.myDisk.vao,        &shapes.myWireDisk.vao, &shapes.mySteiner.vao,
                &shapes.myWireSteiner.vao, &shapes.myCube.vao};
    }
};

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;  // the outside canvas's, once made
bool madeObjects = false;                     // initGL has run in it (again after a loss)
GlNames outsideNames;
bool shown = true;     // the page shows the view
bool seenAny = false;  // a frame of the program has been seen
SeenCamera seen;       // the program's camera at its last frame
OutsideCamera outside;

// Runs `draw` with the outside context and its names current, then gives the program its
// own back.
template <typename Draw>
void inOutsideContext(Draw draw) {
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE programContext = emscripten_webgl_get_current_context();
    const GlNames programNames = GlNames::inUse();
    emscripten_webgl_make_context_current(context);
    if (!madeObjects) {
        // A new context (or one given back after a loss) has none of the extensions the GL
        // library enables, as browser.cpp says of the program's.
        EM_ASM({
            GL.currentContext.initExtensionsDone = false;
            GL.initExtensions(GL.currentContext);
        });
        initGL();
        outsideNames = GlNames::inUse();
        madeObjects = true;
    }
    outsideNames.use();
    draw();
    programNames.use();
    emscripten_webgl_make_context_current(programContext);
}

void draw() {
    if (!shown || !seenAny)
        return;
    if (context == 0) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.minorVersion = 0;
        attributes.depth = EM_TRUE;
        context = emscripten_webgl_create_context(Canvas, &attributes);
        if (context <= 0) {  // no canvas, or no second WebGL 2 context: no outside view
            context = 0;
            shown = false;
            EM_ASM({
                if (Module.outsideUnavailable)
                    Module.outsideUnavailable();
            });
            return;
        }
    }
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(Canvas, &width, &height);
    if (width <= 0 || height <= 0)
        return;
    outside.setAspect(GLfloat(width) / GLfloat(height));
    outside.follow(seen);
    inOutsideContext([&] {
        glViewport(0, 0, width, height);
        drawOutsideView(outside, seen);
    });
}

}  // namespace

void showOutsideFrame() {
    seen = SeenCamera::ofProgram();
    if (!seenAny) {
        int width = 0, height = 0;
        emscripten_get_canvas_element_size(Canvas, &width, &height);
        outside.reset(seen, height > 0 ? GLfloat(width) / GLfloat(height) : 1.0f);
        seenAny = true;
    }
    draw();
}

// The page's calls (page.html.in), by the outside view's own input and the page's switch.
extern "C" {

EMSCRIPTEN_KEEPALIVE void outsideOrbit(int dx, int dy) {
    outside.orbit(dx, dy);
    draw();
}

EMSCRIPTEN_KEEPALIVE void outsideZoom(int dy) {
    outside.zoom(dy);
    draw();
}

EMSCRIPTEN_KEEPALIVE void outsideWheel(int steps) {
    outside.wheel(steps);
    draw();
}

EMSCRIPTEN_KEEPALIVE void outsideReset() {
    outside.reset(seen, outside.windowAspect());
    draw();
}

// The view shown or hidden; also after its canvas changed size, to draw it at the new one.
EMSCRIPTEN_KEEPALIVE void outsideShow(int show) {
    shown = show != 0;
    draw();
}

// The browser gave the outside canvas a new context in place of the one it took away: the
// shader program and the shapes are made anew in it before the next outside frame.
EMSCRIPTEN_KEEPALIVE void outsideContextRestored() {
    madeObjects = false;
    draw();
}
}
