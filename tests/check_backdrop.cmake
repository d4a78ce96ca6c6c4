# Runs a window sample with the desktop dump on and checks that the colour in the middle of the
# window's PNG is green. The pixel reader is the backdrop sample's unless PIXEL names another.
#
#   cmake -DKILN=path -DAPP=dir -DDUMP=dir [-DPIXEL=file] -P check_backdrop.cmake

file(REMOVE_RECURSE "${DUMP}")
set(ENV{KILN_DESKTOP_DUMP_DIR} "${DUMP}")
set(ENV{NODE_EXTRA_CA_CERTS} "")
execute_process(COMMAND "${KILN}" "${APP}" RESULT_VARIABLE result OUTPUT_VARIABLE out
                ERROR_VARIABLE err INPUT_FILE /dev/null TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the sample ended with ${result}\nstdout: ${out}\nstderr: ${err}")
endif()
unset(ENV{KILN_DESKTOP_DUMP_DIR})
if(NOT DEFINED PIXEL)
  set(PIXEL "${APP}/pixel.js")
endif()
set(ENV{KILN_RUN_AS_SCRIPT} 1)
execute_process(COMMAND "${KILN}" "${PIXEL}" "${DUMP}/window-1.png" RESULT_VARIABLE result
                OUTPUT_VARIABLE pixel ERROR_VARIABLE err INPUT_FILE /dev/null TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT pixel MATCHES "^#00ff00\n$")
  message(FATAL_ERROR "the window's middle is '${pixel}' (${result}), not #00ff00\n${err}")
endif()
