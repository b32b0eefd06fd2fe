# Run by CPack on the staged files before it packs them: the binary loses the compiler's version notes, which
# the package has no use for (lintian's binary-has-unneeded-section).
file(GLOB_RECURSE binaries ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/trivane ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/games/trivane)
foreach(binary ${binaries})
  execute_process(COMMAND objcopy --remove-section=.comment ${binary} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not clean ${binary}")
  endif()
endforeach()
