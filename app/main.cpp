// main.cpp: the Tarnik application: window, frame, camera, keys and mouse.
//
#ifndef TARNIK_STARTER
// Built twice. Without TARNIK_STARTER it is `tarnik`, the whole exercise.
// With TARNIK_STARTER it is `tarnik_start`, the starter: the five camera
// functions (calcUVN, keySpecial, tumble, the view matrix in display, and
// the pan and zoom drags in motion) are left for the student, so the camera
// stays put while the car can still be driven.
#else
// This is `tarnik_start`, the starter of the camera exercise: five camera
// functions (calcUVN, keySpecial, tumble, the view matrix in display, and
// the pan and zoom drags in motion) are left for you to write, so the camera
// stays put while the car can still be driven.
#endif
//
// The camera is a position `eye` and a rotation `viewRotation` whose rows
// are the camera's own axes: u (right), v (up) and n (backwards: the camera
// looks along -n). Each frame views the world through the view matrix built
// from the two.
#include "App.h"

#include "InitShader.h"
#include "MatrixStack.h"
#include "Shapes.h"
#include "Uniforms.h"

#include "Platform.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

// App.h, the application's interface, declares everything this file
// defines and holds the step sizes (CarStep, WheelStep, TumbleFactor,
// PanFactor) and the controls text. uploadModelView and uploadColor
// (Uniforms.h) hand a matrix or a colour to the shader.

// ---------------------------------------------------------------------------
// Shader program and projection
// ---------------------------------------------------------------------------
GLuint program;      // the linked shader program
GLuint projection;   // location of the uniform "projection"
GLuint model_view;   // location of the uniform "model_view"
GLuint model_color;  // location of the uniform "model_color"

GLfloat fovy = 45.0;   // vertical field of view, degrees
GLfloat aspect = 0.0;  // window width / height, set by reshape
GLfloat zNear = 0.5;   // near clipping plane, world units in front of the eye
GLfloat zFar = 100.0;  // far clipping plane

// ---------------------------------------------------------------------------
// Scene: constructed in this order before main runs (no GL calls), destroyed
// in the reverse order at exit.
// ---------------------------------------------------------------------------
MatrixStack mvMatrixStack;
Shapes shapes;
Car car;

GLfloat d = 30.0;  // distance of the marker cube (and of the second tumble point) ahead

// ---------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------
vec4 eyeStart(0.0, 20.0, 30.0, 1.0);
vec4 eye = eyeStart;           // camera position, world coordinates
vec4 VPN(0.0, 0.5, 1.0, 0.0);  // view-plane normal: points back at the camera
vec4 VUP(0.0, 1.0, 0.0, 1.0);  // up vector
mat4 viewRotation;             // rows u, v, n; identity until init
float alpha = 1.0;             // key step: degrees per turn, world units per move

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------
GLint action = TUMBLE;  // the drag chosen by the last button press: TUMBLE, TRACK or DOLLY
int xStart = 0;         // window position of the previous mouse event
int yStart = 0;
int t = 0;  // tumble point: 0 = world origin, 1 = the point d ahead

// ---------------------------------------------------------------------------
// Camera frame
// ---------------------------------------------------------------------------
#ifdef TARNIK_STARTER
void calcUVN([[maybe_unused]] vec4 VPN, [[maybe_unused]] vec4 VUP) {
    // Exercise: build the camera axes from the view-plane normal and the up
    // vector (n along VPN, u perpendicular to VUP and n, v completing the
    // frame) and store them as rows 0, 1, 2 of viewRotation.
}
#else
void calcUVN(vec4 VPN, vec4 VUP) {
    vec4 n = normalize(VPN);
    vec4 u = normalize(vec4(cross(VUP, n), 0.0));
    vec4 v = vec4(cross(n, u), 0.0);  // already unit length: n and u are
    viewRotation = mat4(u, v, n, vec4(0.0, 0.0, 0.0, 1.0));
}
#endif

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Three rods of length 30 from the origin of mv's frame: green up (+y),
// blue away (-z), red right (+x). mv is given back unchanged.
void drawAxes(mat4& mv) {
    struct Rod {
        bool rotated;
        mat4 rotation;
        vec4 color;
    };
    const Rod rods[3] = {
        {false, mat4(1.0), vec4(0.0, 1.0, 0.0, 1.0)},      // +y, green
        {true, RotateX(-90.0), vec4(0.0, 0.0, 1.0, 1.0)},  // -z, blue
        {true, RotateZ(-90.0), vec4(1.0, 0.0, 0.0, 1.0)},  // +x, red
    };
    for (const Rod& rod : rods) {
        mvMatrixStack.pushMatrix(mv);
        if (rod.rotated) {
            mv = mv * rod.rotation;
        }
        // The unit tube, lifted to start at the origin, stretched to 30 and
        // thinned to radius 0.05.
        mv = mv * Scale(0.1, 30.0, 0.1);
        mv = mv * Translate(0.0, 0.5, 0.0);
        uploadModelView(mv);
        uploadColor(rod.color);
        shapes.myCylinder.draw();
        mv = mvMatrixStack.popMatrix();
    }
}

void display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    mat4 p = Perspective(fovy, aspect, zNear, zFar);
    glUniformMatrix4fv(projection, 1, GL_TRUE, p);

    // The marker cube, in eye coordinates: always d straight ahead.
    mat4 mv(1.0);
    mv = mv * Translate(0.0, 0.0, -d);
    uploadModelView(mv);
    shapes.drawCube(vec4(1.0, 1.0, 1.0, 1.0));
    drawAxes(mv);

    mvMatrixStack.loadIdentity();

    // The world, seen through the camera.
#ifdef TARNIK_STARTER
    // Exercise: replace the marker's matrix by the view matrix built from
    // viewRotation and eye. Until then the world is drawn around the marker.
#else
    mv = viewRotation * Translate(-eye);
#endif
    // Keep this line: it lets the exercise check see the view matrix the
    // world is drawn through. In tarnik and tarnik_start it does nothing.
    observeView(mv);
    uploadModelView(mv);
    drawAxes(mv);
    car.drawCar(mv);

    // The ground slab: 20 x 20, 0.2 thick, its top face at y = 0.
    mv = mv * Translate(0.0, -0.1, 0.0);
    mv = mv * Scale(20.0, 0.2, 20.0);
    uploadModelView(mv);
    shapes.drawCube(vec4(0.6, 0.4, 0.3, 1.0));

    glBindVertexArray(0);
    glutSwapBuffers();
}

void reshape(int width, int height) {
    glViewport(0, 0, width, height);
    // A minimised window reports height 0: keep the last aspect then.
    if (height > 0) {
        aspect = GLfloat(width) / GLfloat(height);
    }
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------
void keyboard(unsigned char key, int /*x*/, int /*y*/) {
    switch (key) {
        case 'q':
        case 'Q':
        case 27:  // Escape
            exit(EXIT_SUCCESS);
        case 'f':
            car.wheelAngle += WheelStep;
            car.xLoc = float(double(car.xLoc) - CarStep);
            break;
        case 'b':
            car.wheelAngle -= WheelStep;
            car.xLoc = float(double(car.xLoc) + CarStep);
            break;
        case 't':
            t = (t + 1) % 2;
            break;
        case 'r':
            t = 0;
            car.wheelAngle = 0.0;
            car.xLoc = 0.0;
            eye = eyeStart;
            calcUVN(VPN, VUP);
            xStart = 0;
            yStart = 0;
            break;
        default:
            break;
    }
    glutPostRedisplay();
}

#ifdef TARNIK_STARTER
void keySpecial([[maybe_unused]] int key, int /*x*/, int /*y*/) {
    // Exercise: turn the camera about its own axes with the arrow keys,
    // Insert and Page Up, and move it along its line of sight with Home and End.
    glutPostRedisplay();
}
#else
void keySpecial(int key, int /*x*/, int /*y*/) {
    // Multiplying on the left turns the camera about its own axes.
    switch (key) {
        case GLUT_KEY_UP:
            viewRotation = RotateX(alpha) * viewRotation;
            break;
        case GLUT_KEY_DOWN:
            viewRotation = RotateX(-alpha) * viewRotation;
            break;
        case GLUT_KEY_RIGHT:
            viewRotation = RotateY(alpha) * viewRotation;
            break;
        case GLUT_KEY_LEFT:
            viewRotation = RotateY(-alpha) * viewRotation;
            break;
        case GLUT_KEY_INSERT:
            viewRotation = RotateZ(alpha) * viewRotation;
            break;
        case GLUT_KEY_PAGE_UP:
            viewRotation = RotateZ(-alpha) * viewRotation;
            break;
        case GLUT_KEY_HOME:  // forward: the camera looks along -n
            eye = eye - alpha * viewRotation[2];
            break;
        case GLUT_KEY_END:
            eye = eye + alpha * viewRotation[2];
            break;
        default:
            break;
    }
    glutPostRedisplay();
}
#endif

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------
void mouse(int button, int state, int x, int y) {
    if (state != GLUT_DOWN) {
        return;
    }
    switch (button) {
        case GLUT_LEFT_BUTTON:
            action = TUMBLE;
            break;
        case GLUT_MIDDLE_BUTTON:
            action = DOLLY;
            break;
        case GLUT_RIGHT_BUTTON:
            action = TRACK;
            break;
        default:
            return;  // wheel and other buttons
    }
    xStart = x;
    yStart = y;
}

// Turns the view by rx about the camera's horizontal axis and by ry about
// the world's vertical axis, both through tumblePoint.
#ifdef TARNIK_STARTER
void tumble([[maybe_unused]] mat4 rx, [[maybe_unused]] mat4 ry, [[maybe_unused]] vec4 tumblePoint) {
    // Exercise: turn the current view about the tumble point and write the
    // result back to eye and viewRotation.
}
#else
void tumble(mat4 rx, mat4 ry, vec4 tumblePoint) {
    mat4 view = viewRotation * Translate(-eye);
    vec4 loc = view * tumblePoint;  // the tumble point in eye coordinates

    mat4 t2 = Translate(loc.x, loc.y, loc.z);
    mat4 t1 = Translate(-loc.x, -loc.y, -loc.z);
    mat4 xtransform = (t2 * rx) * t1;

    t2 = Translate(tumblePoint.x, tumblePoint.y, tumblePoint.z);
    t1 = Translate(-tumblePoint.x, -tumblePoint.y, -tumblePoint.z);
    mat4 ytransform = (t2 * ry) * t1;

    // World points turn about the vertical axis first, are then viewed, and
    // are then turned about the camera's horizontal axis.
    mat4 newView = (xtransform * view) * ytransform;

    // newView = [R | c]: the camera sits at -R^T c.
    mat4 rotInverse = transpose(newView);
    rotInverse[3] = vec4(0.0, 0.0, 0.0, 1.0);
    vec4 position = -(rotInverse * newView * vec4(0.0, 0.0, 0.0, 1.0));
    eye.x = position.x;
    eye.y = position.y;
    eye.z = position.z;

    viewRotation = newView;  // keep the rotation part only
    viewRotation[0][3] = 0.0;
    viewRotation[1][3] = 0.0;
    viewRotation[2][3] = 0.0;
    viewRotation[3][3] = 1.0;
}
#endif

void motion(int x, int y) {
    switch (action) {
        case TUMBLE: {
            float dx = float((x - xStart) * TumbleFactor);
            float dy = float((y - yStart) * TumbleFactor);
            mat4 ry = RotateY(dx * 10);
            mat4 rx = RotateX(dy * 10);
            vec4 tumblePoint(0.0, 0.0, 0.0, 1.0);
            if (t != 0) {
                tumblePoint = eye - d * viewRotation[2];
                tumblePoint.w = 1.0;
            }
            tumble(rx, ry, tumblePoint);
            break;
        }
        case TRACK: {  // pan: the picture follows the mouse
#ifdef TARNIK_STARTER
            // Exercise: move eye in the camera's own plane, along u and v.
#else
            float dx = float((x - xStart) * -PanFactor);
            float dy = float((y - yStart) * PanFactor);
            eye = (eye + dx * viewRotation[0]) + dy * viewRotation[1];
            eye.w = 1.0;
#endif
            break;
        }
        case DOLLY: {  // down or right moves forward, along -n
#ifdef TARNIK_STARTER
            // Exercise: move eye along the camera's line of sight.
#else
            float dy = float((y - yStart) * PanFactor);
            float dx = float((x - xStart) * PanFactor);
            eye = eye - (dy + dx) * viewRotation[2];
            eye.w = 1.0;
#endif
            break;
        }
        default:
            printf("unknown action %d\n", action);
            glutPostRedisplay();
            return;
    }
    xStart = x;
    yStart = y;
    glutPostRedisplay();
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------
void printControls() {
    for (const char* line : ControlsLines) {
        std::cout << line << "\n";
    }
    std::cout << std::flush;
}

// The GL side of init: the shader program, the shapes' vertex arrays and the
// state every frame draws with. Made once at start-up, and again when a
// browser gives back a WebGL context it took away (Platform.h).
void initGL() {
    program = InitShader("vertex.glsl", "fragment.glsl");
    glUseProgram(program);

    model_color = glGetUniformLocation(program, "model_color");
    model_view = glGetUniformLocation(program, "model_view");
    projection = glGetUniformLocation(program, "projection");

    shapes.createVAO(program);
    uploadColor(vec4(1.0, 1.0, 1.0, 1.0));

    glLineWidth(1.0);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.5, 0.5, 0.5, 1.0);
}

void init() {
    // Keep the observeStartUp lines: they let the exercise check tell how far
    // start-up got. In tarnik and tarnik_start they do nothing.
    observeStartUp(StartUp::CalcUVN);
    calcUVN(VPN, VUP);
    observeStartUp(StartUp::InitGL);
    initGL();
    printControls();
}

int main(int argc, char** argv) {
    Platform::openClosedStandardStreams();  // before anything opens a file or a connection
    Platform::reportRefusedCoreContext();   // one clear line instead of an X error
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(512, 512);
    Platform::requestCoreProfile(3, 2);
    glutCreateWindow("Tarnik");

    // Core profiles need GLEW to load every entry point it knows of, not
    // only those of the extensions the driver lists.
    glewExperimental = GL_TRUE;
    glewInit();

    init();

    Platform::displayFunc(display);
    glutKeyboardFunc(keyboard);
    glutSpecialFunc(keySpecial);
    glutMouseFunc(mouse);
    Platform::motionFunc(motion);
    Platform::reshapeFunc(reshape);
    Platform::contextRestoredFunc(initGL);

    observeStartUp(StartUp::FirstFrame);
    glutMainLoop();
    return 0;
}
