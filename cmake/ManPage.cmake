# Runs help2man on the game with the date of SOURCE_DATE_EPOCH, else of the last commit, so that the page of
# one commit is the same whenever and wherever it is made.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND epoch)
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
# The page's text must not depend on where the game was built or who runs the build.
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND ${HELP2MAN} --no-info --section=6 --name=${NAME} --include=${INCLUDE} --output=${OUTPUT}
                        ${BINARY}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make the manual page")
endif()
