#include "/proc/self/fd/10"
