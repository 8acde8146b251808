# Derives a GLSL ES 3.00 shader for WebGL 2 from one of our desktop GLSL 1.50 core shaders:
#
#   cmake -DINPUT=shaders/vertex.glsl -DOUTPUT=build-web/shaders/vertex.glsl -P EsShader.cmake
#
# The two languages agree on everything our shaders use (in, out, uniforms, vec4 and mat4
# arithmetic), so only the first line changes: "#version 150 core" becomes
# "#version 300 es", followed by the default float precision that ES fragment shaders
# must declare (highp: 32-bit floats, as on the desktop) and a #line directive, so that
# a compiler message names the same line numbers as in the file it came from.
# Every other byte is kept as it is.
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "EsShader.cmake: give -DINPUT=desktop.glsl -DOUTPUT=es.glsl")
endif()
file(READ "${INPUT}" source)
string(FIND "${source}" "\n" end)
if(end LESS 0)
  message(FATAL_ERROR "${INPUT}: no line end after the first line")
endif()
string(SUBSTRING "${source}" 0 ${end} first)
string(REGEX REPLACE "\r$" "" first "${first}")
if(NOT first MATCHES "^#version[ \t]+150[ \t]+core[ \t]*$")
  message(FATAL_ERROR "${INPUT}: the first line must be \"#version 150 core\", not \"${first}\"")
endif()
math(EXPR rest "${end} + 1")
string(SUBSTRING "${source}" ${rest} -1 body)
file(WRITE "${OUTPUT}" "#version 300 es\nprecision highp float;\n#line 2\n${body}")
