# SingleFile.cmake: puts a program's script into its page, for the one-file page.
#   cmake -DPAGE=NAME.html.in -DSCRIPT=NAME.js -DOUTPUT=NAME.html -P SingleFile.cmake
# PAGE is the page with the marker @TARNIK_PROGRAM_SCRIPT@ inside an inert script element
# (its type is no script's), which the page runs once it has checked the browser.
file(READ "${PAGE}" page)
file(READ "${SCRIPT}" script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} contains </script, which would end the page's element early")
endif()
string(REPLACE "@TARNIK_PROGRAM_SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
