# Writes the header holding the game's version and, in a git checkout, its commit; run at every build so a
# new commit is named without configuring again, rewriting the header only when its text changes.
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=12 HEAD OUTPUT_VARIABLE commit
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
  set(commit "")
endif()
string(CONCAT text "// Made by cmake/Version.cmake.\n#pragma once\n#define TRIVANE_VERSION \"${VERSION}\"\n"
                   "#define TRIVANE_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
