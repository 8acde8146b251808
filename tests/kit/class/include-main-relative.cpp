#include "../app/main.cpp"
