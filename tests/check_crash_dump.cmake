# Runs a sample application that starts crash reporting into a fresh dump folder and then
# crashes; checks that it died of the crash, that the folder holds exactly one dump, and that the
# dump tool prints the notes, the name, the version and the crashing frame.
#
#   cmake -DKILN=path -DKILN_DUMP=path -DAPP=dir -DFOLDER=dir -DEXPECT_DUMP=regex|... -P ...

file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
set(ENV{KILN_TEST_DUMP_FOLDER} "${FOLDER}")
execute_process(COMMAND "${KILN}" "${APP}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "expected a crash, got exit ${result}\nstdout: ${out}\nstderr: ${err}")
endif()
file(GLOB dumps "${FOLDER}/*.dmp")
list(LENGTH dumps count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one dump in ${FOLDER}, found ${count}\nstderr: ${err}")
endif()
execute_process(COMMAND "${KILN_DUMP}" ${dumps} RESULT_VARIABLE dump_result
                OUTPUT_VARIABLE report ERROR_VARIABLE dump_err)
if(NOT dump_result EQUAL 0)
  message(FATAL_ERROR "the dump tool failed: ${dump_err}")
endif()
string(REPLACE "|" ";" patterns "${EXPECT_DUMP}")
foreach(pattern IN LISTS patterns)
  if(NOT report MATCHES "${pattern}")
    message(FATAL_ERROR "the dump report does not match ${pattern}:\n${report}")
  endif()
endforeach()
