# The Wine prefix of the Windows tests: cmake -DSTEP=make|remove -DWINE=... -DWINESERVER=...
# -DPREFIX=DIR -P WinePrefix.cmake.
#
# make: removes what an earlier run left in DIR and makes the prefix anew (wineboot --init),
# without a display, and waits until its Wine server has written it and ended. Wine's
# .NET and web browser components are left out (they would be offered for download).
# remove: ends the prefix's Wine server and removes DIR.
set(environment WINEPREFIX=${PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${WINESERVER} -k
  OUTPUT_QUIET ERROR_QUIET)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${WINESERVER} -w
  OUTPUT_QUIET ERROR_QUIET)
file(REMOVE_RECURSE ${PREFIX})
if(STEP STREQUAL remove)
  return()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${environment} ${WINE} wineboot --init
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wineboot --init could not make the Wine prefix ${PREFIX} (status ${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${WINESERVER} -w)
message(STATUS "Wine prefix made: ${PREFIX}")
