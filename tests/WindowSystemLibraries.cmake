# cmake -DBINARY=file -DEXPECTED=none|some -P WindowSystemLibraries.cmake
# Fails unless the shared libraries BINARY names as its own (ELF NEEDED entries, read by
# readelf) include a window-system library (GLUT, GLX, X11, xcb) exactly when EXPECTED is
# "some". The libraries those load in turn are theirs, not the binary's: GLEW's libGL, for
# one, loads GLX.
execute_process(COMMAND readelf --dynamic ${BINARY}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${BINARY}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
set(window_system "")
foreach(entry IN LISTS needed)
  if(entry MATCHES "\\[(lib(glut|GLX|X11|xcb)[^]]*)\\]")
    list(APPEND window_system ${CMAKE_MATCH_1})
  endif()
endforeach()
if(EXPECTED STREQUAL "none" AND window_system)
  message(FATAL_ERROR "${BINARY} links the window system: ${window_system}")
elseif(EXPECTED STREQUAL "some" AND NOT window_system)
  message(FATAL_ERROR "${BINARY} links no window-system library; its libraries: ${needed}")
endif()
message(STATUS "${BINARY}: window-system libraries: ${window_system}")
