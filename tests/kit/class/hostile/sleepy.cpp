// sleepy: sleeps 1.2 s at the start of every frame, as a program slow in every callback.
#include <unistd.h>

void hostileInit() {}

void hostileDisplay() { usleep(1200000); }
