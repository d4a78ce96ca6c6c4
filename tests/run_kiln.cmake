# Runs kiln once and checks its exit status and output; used by every test in this folder.
#
#   cmake -DKILN=path/to/kiln [-DSCRIPT=file.js] [-DSCRIPT_MODE=ON] [-DARGS=a|b]
#         [-DEXPECT_EXIT=0|signal] [-DEXPECT_STDOUT=regex] [-DEXPECT_STDERR=regex]
#         [-DISOLATED=ON [-DISOLATED_DATA=text|-DISOLATED_EMPTY_DATA=ON|-DISOLATED_CUT_DATA=bytes]]
#         [-DENV=NAME=value|...] [-DEXPECT_ABSENT=path] [-DFORBID_STDERR=regex] [-DEXPECT_ENDED=regex]
#         [-DEXPECT_FILE=path [-DEXPECT_FILE_MATCH=regex]] [-DEXPECT_OUTPUT_TEXT=path]
#         [-DRUN_SECONDS=60] -P run_kiln.cmake
#
# A script may carry its own expectations in leading comment lines, which are read when the
# corresponding variable is not given:
#   // kiln-args: --engine-flags=--expose-gc      arguments before the script
#   // script-args: one two                       arguments after the script
#   // expect-exit: 7                             a number, or "signal" for a crash
#   // expect-stdout: regex                       each line adds one pattern that must match
#   // expect-stderr: regex
#   // expect-no-stdout: regex                    a pattern that must not match
# EXPECT_OUTPUT_TEXT names a file whose whole text must appear in standard output as it stands
# (no pattern: for JSON lines full of brackets).
# EXPECT_ABSENT names a path that must not exist after the run (it is removed before).
# EXPECT_FILE names a file the run must make (its folder is emptied before); EXPECT_FILE_MATCH is
# a pattern its text must match.
# FORBID_STDERR is a pattern standard error must not match. EXPECT_ENDED is a pattern of standard
# error whose first group is a process id: that process must be gone once kiln has ended.
# ISOLATED runs a copy of kiln from an empty folder, without the files that sit beside it;
# ISOLATED_DATA puts a Unicode data file with that text beside the copy, ISOLATED_EMPTY_DATA an
# empty one, ISOLATED_CUT_DATA the first that many bytes of the real one.

# RUN_SECONDS is how long kiln may run before it is ended and the test fails (60 by default).
# Lists given on the command line use '|' between their items.
if(NOT RUN_SECONDS)
  set(RUN_SECONDS 60)
endif()
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" ENV "${ENV}")

if(NOT KILN)
  message(FATAL_ERROR "KILN is not set")
endif()

set(kiln_args "")
set(script_args "")
set(stdout_patterns "")
set(stderr_patterns "")
set(forbidden_stdout "")
if(SCRIPT)
  file(STRINGS "${SCRIPT}" header REGEX "^// (kiln-args|script-args|expect-[a-z-]+): ")
  foreach(line IN LISTS header)
    string(REGEX MATCH "^// ([a-z-]+): (.*)$" _ "${line}")
    set(key "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(key STREQUAL "kiln-args")
      separate_arguments(value UNIX_COMMAND "${value}")
      list(APPEND kiln_args ${value})
    elseif(key STREQUAL "script-args")
      separate_arguments(value UNIX_COMMAND "${value}")
      list(APPEND script_args ${value})
    elseif(key STREQUAL "expect-exit" AND NOT DEFINED EXPECT_EXIT)
      set(EXPECT_EXIT "${value}")
    elseif(key STREQUAL "expect-stdout")
      list(APPEND stdout_patterns "${value}")
    elseif(key STREQUAL "expect-stderr")
      list(APPEND stderr_patterns "${value}")
    elseif(key STREQUAL "expect-no-stdout")
      list(APPEND forbidden_stdout "${value}")
    endif()
  endforeach()
endif()
if(DEFINED EXPECT_STDOUT)
  list(APPEND stdout_patterns "${EXPECT_STDOUT}")
endif()
if(DEFINED EXPECT_STDERR)
  list(APPEND stderr_patterns "${EXPECT_STDERR}")
endif()
if(NOT DEFINED EXPECT_EXIT)
  set(EXPECT_EXIT 0)
endif()

set(program "${KILN}")
if(ISOLATED)
  string(RANDOM LENGTH 12 tag)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/isolated-${tag}")
  file(MAKE_DIRECTORY "${folder}")
  # A hard link, not a copy: the executable is hundreds of megabytes with its debug information,
  # and several of these runs go at once. The program finds its data files beside the path it was
  # started by, which is the link's.
  get_filename_component(name "${KILN}" NAME)
  set(program "${folder}/${name}")
  file(CREATE_LINK "${KILN}" "${program}" COPY_ON_ERROR)
  if(ISOLATED_DATA)
    # A data file that is there but that the Unicode library cannot use.
    file(WRITE "${folder}/ucdata.bin" "${ISOLATED_DATA}")
  elseif(ISOLATED_EMPTY_DATA)
    # A data file that is there but that cannot be mapped.
    file(WRITE "${folder}/ucdata.bin" "")
  elseif(ISOLATED_CUT_DATA)
    # The real data file, cut short.
    get_filename_component(kiln_folder "${KILN}" DIRECTORY)
    file(COPY_FILE "${kiln_folder}/ucdata.bin" "${folder}/ucdata.bin")
    execute_process(COMMAND truncate "--size=${ISOLATED_CUT_DATA}" "${folder}/ucdata.bin"
                    RESULT_VARIABLE cut_result)
    if(NOT cut_result EQUAL 0)
      message(FATAL_ERROR "cannot cut the Unicode data file: ${cut_result}")
    endif()
  endif()
endif()

# The variables go into this script's own environment, which the child inherits, so that a crash
# of the child reaches execute_process as the signal's name.
unset(ENV{KILN_RUN_AS_SCRIPT})
unset(ENV{KILN_CRASH_SERVICE})
unset(ENV{KILN_NO_PARENT_CONSOLE})
if(SCRIPT_MODE)
  set(ENV{KILN_RUN_AS_SCRIPT} 1)
endif()
# Each run gets a home of its own, so that what an application keeps under its user-data folder
# never lands in the real home; a test that names HOME in ENV gets that one instead.
string(RANDOM LENGTH 12 home_name)
set(run_home "${CMAKE_CURRENT_BINARY_DIR}/homes/${home_name}")
file(MAKE_DIRECTORY "${run_home}")
set(ENV{HOME} "${run_home}")
set(ENV{XDG_CONFIG_HOME} "${run_home}/.config")
set(ENV{XDG_DATA_HOME} "${run_home}/.local/share")
set(ENV{XDG_CACHE_HOME} "${run_home}/.cache")
foreach(assignment IN LISTS ENV)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${assignment}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()

if(EXPECT_ABSENT)
  file(REMOVE_RECURSE "${EXPECT_ABSENT}")
endif()
if(EXPECT_FILE)
  get_filename_component(expected_folder "${EXPECT_FILE}" DIRECTORY)
  file(REMOVE_RECURSE "${expected_folder}")
endif()

set(command "${program}" ${kiln_args})
if(SCRIPT)
  list(APPEND command "${SCRIPT}")
endif()
list(APPEND command ${script_args} ${ARGS})
execute_process(
  COMMAND ${command}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  INPUT_FILE /dev/null
  TIMEOUT ${RUN_SECONDS})
if(ISOLATED)
  file(REMOVE_RECURSE "${folder}")
endif()

# Patterns may write a line end as \n.
foreach(list_name stdout_patterns stderr_patterns forbidden_stdout)
  set(converted "")
  foreach(pattern IN LISTS ${list_name})
    string(REPLACE "\\n" "\n" pattern "${pattern}")
    list(APPEND converted "${pattern}")
  endforeach()
  set(${list_name} "${converted}")
endforeach()

set(failures "")
if(EXPECT_EXIT STREQUAL "signal")
  if(result MATCHES "^[0-9]+$")
    string(APPEND failures "expected a crash, got exit status ${result}\n")
  endif()
elseif(NOT "${result}" STREQUAL "${EXPECT_EXIT}")
  string(APPEND failures "expected exit status ${EXPECT_EXIT}, got ${result}\n")
endif()
foreach(pattern IN LISTS stdout_patterns)
  if(NOT out MATCHES "${pattern}")
    string(APPEND failures "standard output does not match: ${pattern}\n")
  endif()
endforeach()
if(EXPECT_OUTPUT_TEXT)
  file(READ "${EXPECT_OUTPUT_TEXT}" expected_text)
  string(FIND "${out}" "${expected_text}" found_at)
  if(found_at EQUAL -1)
    string(APPEND failures "standard output does not hold the text of ${EXPECT_OUTPUT_TEXT}\n")
  endif()
endif()
foreach(pattern IN LISTS forbidden_stdout)
  if(out MATCHES "${pattern}")
    string(APPEND failures "standard output matches what it must not: ${pattern}\n")
  endif()
endforeach()
# The leak checker's note that a thread ended while it stopped the process for its check is the
# checker's own, not the program's: it is not held against the run.
set(err_of_the_program "${err}")
string(REGEX REPLACE "==[0-9]+==Unable to get registers from thread [0-9]+\\.\n?" ""
       err_of_the_program "${err_of_the_program}")
foreach(pattern IN LISTS stderr_patterns)
  if(NOT err_of_the_program MATCHES "${pattern}")
    string(APPEND failures "standard error does not match: ${pattern}\n")
  endif()
endforeach()
if(EXPECT_ABSENT AND EXISTS "${EXPECT_ABSENT}")
  string(APPEND failures "the run made ${EXPECT_ABSENT}\n")
endif()

if(EXPECT_FILE)
  if(NOT EXISTS "${EXPECT_FILE}")
    string(APPEND failures "the run did not make ${EXPECT_FILE}\n")
  elseif(DEFINED EXPECT_FILE_MATCH)
    file(READ "${EXPECT_FILE}" expected_text)
    if(NOT expected_text MATCHES "${EXPECT_FILE_MATCH}")
      string(APPEND failures "${EXPECT_FILE} does not match: ${EXPECT_FILE_MATCH}\n")
    endif()
  endif()
endif()

if(DEFINED FORBID_STDERR AND err_of_the_program MATCHES "${FORBID_STDERR}")
  string(APPEND failures "standard error matches what it must not: ${FORBID_STDERR}\n")
endif()
if(DEFINED EXPECT_ENDED)
  if(NOT err MATCHES "${EXPECT_ENDED}")
    string(APPEND failures "standard error does not name the process: ${EXPECT_ENDED}\n")
  elseif(EXISTS "/proc/${CMAKE_MATCH_1}")
    string(APPEND failures "process ${CMAKE_MATCH_1} is still there after kiln ended\n")
  endif()
endif()

if(failures)
  string(REPLACE ";" " " shown "${command}")
  message(FATAL_ERROR "${shown}\n${failures}--- standard output ---\n${out}\n"
                      "--- standard error ---\n${err}")
endif()

# A run that passed leaves nothing in its home worth keeping.
file(REMOVE_RECURSE "${run_home}")
