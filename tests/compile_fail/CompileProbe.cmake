# Compiles a probe the right way (it must compile) and once for each wrong way (each must fail to compile), so
# that a probe failing for an unrelated reason shows as a failure too.
#   cmake -DCOMPILER=... -DSOURCE=... -DINCLUDE=... -DWRONG="A;B" -P CompileProbe.cmake
# An empty name in WRONG stands for the probe as written.
function(compile_probe define out_result out_log)
  set(args -std=c++20 -fsyntax-only -Wall -Wextra -I${INCLUDE} ${SOURCE})
  if(define)
    list(APPEND args -D${define})
  endif()
  execute_process(COMMAND ${COMPILER} ${args} RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log)
  set(${out_result} ${result} PARENT_SCOPE)
  set(${out_log} "${log}" PARENT_SCOPE)
endfunction()

compile_probe(TRIVANE_PROBE_RIGHT result log)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SOURCE}: the right way does not compile:\n${log}")
endif()
foreach(wrong IN LISTS WRONG)
  if(wrong STREQUAL "AS_WRITTEN")
    set(wrong "")
  endif()
  compile_probe("${wrong}" result log)
  if(result EQUAL 0)
    message(FATAL_ERROR "${SOURCE}: the wrong way ${wrong} compiles")
  endif()
  message(STATUS "${SOURCE} ${wrong}: refused as it should be")
endforeach()
