# cmake -DCLANG_FORMAT=... -DGIT=... -DSOURCE_DIR=... -P Formatted.cmake
# Fails when a tracked C++ file of SOURCE_DIR is not formatted as its .clang-format says;
# clang-format names the file and the lines.
execute_process(COMMAND ${GIT} ls-files -- "*.cpp" "*.h"
  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${files}")
list(FILTER files EXCLUDE REGEX "^$")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Some C++ files are not formatted: run clang-format -i on those named above")
endif()
