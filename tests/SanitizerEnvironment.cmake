# The sanitizer build's environment for programs that draw with Mesa, included by the
# top-level CMakeLists.txt when TARNIK_SANITIZE is on.
#
# A program that has drawn with Mesa's software driver reports the driver's own
# allocations as leaks when it exits. They can be suppressed by name (lsan.supp) only
# while the driver is still loaded at that point, so the programs run with the driver
# preloaded. The sanitizer normally refuses to start when any library is preloaded before
# its runtime, which also happens under apitrace; that order check is switched off, it has
# no other effect.
#
# TARNIK_GL_TEST_ENVIRONMENT is that environment as a list of NAME=VALUE. Every test
# binary runs with it (tests/CMakeLists.txt), and the programs the tests start inherit it;
# so does the recording of the kit's expected results.
find_file(TARNIK_MESA_DRIVER NAMES swrast_dri.so
  PATHS /usr/lib/x86_64-linux-gnu/dri /usr/lib64/dri /usr/lib/dri NO_DEFAULT_PATH)
if(NOT TARNIK_MESA_DRIVER)
  message(FATAL_ERROR "Mesa's swrast_dri.so not found (package libgl1-mesa-dri)")
endif()
set(TARNIK_GL_TEST_ENVIRONMENT
  "LD_PRELOAD=${TARNIK_MESA_DRIVER}"
  "ASAN_OPTIONS=verify_asan_link_order=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
