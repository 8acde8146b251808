// AppModule.h: the application module inside a test or benchmark program.
//
// The object library tarnik_app_module is app/main.cpp compiled with its
// `main` renamed to `tarnik_main` (which nobody calls), so that a program can
// run the application's own callbacks and state instead of a copy. These are
// the declarations such programs use; the definitions are those of
// app/main.cpp. Open the window first with openGlWindow (GlWindow.h).
#pragma once

#include "Kovra.h"

void init();
void display();
void reshape(int width, int height);
void keyboard(unsigned char key, int x, int y);
void keySpecial(int key, int x, int y);
void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void calcUVN(vec4 VPN, vec4 VUP);

extern vec4 VPN;
extern vec4 VUP;
extern mat4 viewRotation;
