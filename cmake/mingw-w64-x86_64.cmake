# A CMake toolchain for building Windows programs (64-bit) on Linux with MinGW-w64, the
# compiler of Debian's g++-mingw-w64-x86-64-posix:
#
#   cmake -S . -B DIR --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_FIND_ROOT_PATH=PREFIX
#
# Headers, libraries and CMake packages are looked for only under MinGW-w64's own folder
# and the folders of CMAKE_FIND_ROOT_PATH (where freeglut and GLEW were installed for
# Windows), never among the Linux ones; programs (the build's own tools) only on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNIK_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNIK_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNIK_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNIK_MINGW_TARGET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TARNIK_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
