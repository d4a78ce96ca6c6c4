# Precompiled headers: the headers nearly every unit reads, parsed once per build instead of once
# per unit.
#
# Four sets, each compiled once by a small owner library of its own and reused (REUSE_FROM) by
# every target of the same flags:
#   kiln_pch_base         the standard library headers most units include and the project's most
#                         included base headers;
#   kiln_pch_script       the base set and the script engine's headers, for the folders whose
#                         units mostly include them (kiln_pch_script_folder below);
#   kiln_pch_test         the base set with GoogleTest, for test executables and test support;
#   kiln_pch_test_script  the test set and the script engine's headers, for the areas whose tests
#                         reach the engine.
# A precompiled header is only valid for units compiled with the same code-generation flags, so
# every unit of ours is position-independent code (-fPIC), executables' own units included, and the
# few units built without run-time type information skip it.
#
# CMake gives a set's generated header the time of the set's first header file, so that
# re-configuring remakes nothing; after a set's list changes, remove its owner's .gch in an existing
# build folder (a new folder has none).
#
# Every precompiled header reaches every unit of its targets, so a unit that uses a header it does
# not include compiles here all the same. -DKILN_PCH=OFF compiles every unit on its own includes
# alone; .ci/run builds one phase that way, so that a missing include stays an error
# (tools/precompiled_headers_test.py shows both).
# Test files share their unity group's unit (cmake/targets.cmake), so one of them sees the headers
# its earlier siblings include; -DKILN_UNITY_TESTS=OFF checks each test file's includes alone.

option(KILN_PCH "Compile with precompiled headers" ON)
# The repository's root, also when a fixture project includes this file
# (tools/precompiled_headers_test.py).
get_filename_component(KILN_PCH_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(KILN_PCH_BASE_HEADERS
    <stddef.h> <stdint.h> <string.h> <stdlib.h> <unistd.h>
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstring> <deque> <functional>
    <limits> <map> <memory> <mutex> <optional> <ostream> <set> <sstream> <string> <string_view>
    <tuple> <type_traits> <unordered_map> <utility> <vector>
    "${KILN_PCH_ROOT}/base/check/check.h"
    "${KILN_PCH_ROOT}/base/text/string_span.h"
    "${KILN_PCH_ROOT}/base/time/time_values.h"
    "${KILN_PCH_ROOT}/base/memory/ref_counted_object.h"
    "${KILN_PCH_ROOT}/base/callback/bind.h"
    "${KILN_PCH_ROOT}/base/callback/callback.h"
    "${KILN_PCH_ROOT}/base/callback/code_location.h"
    "${KILN_PCH_ROOT}/base/tasks/task_runner.h")
set(KILN_PCH_SCRIPT_HEADERS <v8.h>)
# GoogleMock is linked into the tests but no unit includes it; a set pays for what it holds in
# every unit that reads it, so it joins when units use it.
set(KILN_PCH_TEST_HEADERS <gtest/gtest.h>)

# Folders (library paths from the repository root) whose units mostly include the script engine's
# headers: every engine folder above the collected heap, the application's and the page side of
# the runtime base layer.
set(KILN_PCH_SCRIPT_FOLDERS "^engine/(bindings|dom|css|animation|html|layout|frame|editing|media|inspector)"
    "^app/" "^runtime_base/(page|process)")
# Test areas whose test units mostly reach the engine.
set(KILN_PCH_SCRIPT_TEST_AREAS engine app)

# Whether library folder FOLDER (e.g. engine/dom/nodes) takes the script set; OUT is set to TRUE or
# FALSE.
function(kiln_pch_script_folder folder out)
  set(result FALSE)
  foreach(pattern IN LISTS KILN_PCH_SCRIPT_FOLDERS)
    if(folder MATCHES "${pattern}")
      set(result TRUE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

if(KILN_PCH)
  set(_owner_source "${CMAKE_BINARY_DIR}/pch/owner.cc")
  if(NOT EXISTS "${_owner_source}")
    file(WRITE "${_owner_source}"
         "// The unit that gives a precompiled-header owner library a body.\n")
  endif()
  function(_kiln_pch_owner name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;LINK;OPTIONS")
    add_library(${name} STATIC "${_owner_source}")
    target_link_libraries(${name} PRIVATE kiln_deps ${arg_LINK})
    target_compile_options(${name} PRIVATE ${KILN_WARNING_FLAGS} ${arg_OPTIONS})
    target_include_directories(${name} PRIVATE ${KILN_PCH_ROOT})
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
  endfunction()
  _kiln_pch_owner(kiln_pch_base HEADERS ${KILN_PCH_BASE_HEADERS})
  _kiln_pch_owner(kiln_pch_script HEADERS ${KILN_PCH_BASE_HEADERS} ${KILN_PCH_SCRIPT_HEADERS})
  # The test sets are compiled with the tests' own flags.
  _kiln_pch_owner(kiln_pch_test HEADERS ${KILN_PCH_BASE_HEADERS} ${KILN_PCH_TEST_HEADERS}
                  LINK GTest::gtest GTest::gmock OPTIONS ${KILN_TEST_UNIT_FLAGS})
  _kiln_pch_owner(kiln_pch_test_script
                  HEADERS ${KILN_PCH_BASE_HEADERS} ${KILN_PCH_SCRIPT_HEADERS} ${KILN_PCH_TEST_HEADERS}
                  LINK GTest::gtest GTest::gmock OPTIONS ${KILN_TEST_UNIT_FLAGS})
endif()

# Gives TARGET the precompiled set SET (base, script, test or test_script); nothing when KILN_PCH is
# off.
function(kiln_use_pch target set)
  if(KILN_PCH)
    target_precompile_headers(${target} REUSE_FROM kiln_pch_${set})
  endif()
endfunction()
