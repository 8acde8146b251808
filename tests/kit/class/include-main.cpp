#include <main.cpp>
