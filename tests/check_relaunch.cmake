# Runs a sample application that relaunches itself, then waits (up to a deadline) for the new
# instance's record: it must have started after the first instance ended, with its new arguments
# whole.
#
#   cmake -DKILN=path -DAPP=dir -DRECORD=file -P check_relaunch.cmake

file(REMOVE "${RECORD}")
set(ENV{KILN_TEST_RELAUNCH_RECORD} "${RECORD}")
execute_process(COMMAND "${KILN}" "${APP}" RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the first instance ended with ${result}\nstderr: ${err}")
endif()
# The second instance is the relaunch agent's child, not ours: its record is the only sign.
set(text "")
foreach(attempt RANGE 600)
  if(EXISTS "${RECORD}")
    file(READ "${RECORD}" text)
    if(text MATCHES "\"second\"")
      break()
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(NOT text MATCHES "\\{\"first\":[0-9]+\\}\n\\{\"requested\":true\\}\n\\{\"second\":[0-9]+,\"firstAlive\":false,\"args\":\\[\"an argument with spaces\",\"\"\\]\\}\n$")
  message(FATAL_ERROR "unexpected relaunch record:\n${text}")
endif()
