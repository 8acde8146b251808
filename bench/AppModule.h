// AppModule.h: what the benchmarks call in the application module.
//
// The benchmark programs compile app/main.cpp in, with its `main` renamed to
// `tarnik_main` (which they never call), so that they run the application's
// own callbacks and state instead of a copy. These are the declarations they
// use; the definitions are those of app/main.cpp.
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
