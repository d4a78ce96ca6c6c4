# How the layout's folders become targets.
#
# Every folder under a top-level area that holds sources becomes one static library named after its
# path (base/tasks -> kiln_base_tasks). An internal/ folder belongs to its parent's library; a test/
# folder holds test support and goes into the area's test executable instead. Files ending in
# _test.cc go into the area's test executable (<area>_unittests), _benchmark.cc files into
# bench/'s executables and _fuzzer.cc files into fuzz targets. Adding a file needs no edit here:
# re-running CMake (done by the build when a folder changes) picks it up.
#
# The test executables' units compile in unity groups (KILN_UNITY_TESTS, on by default): the
# _test.cc files of one folder, in sorted order, are joined KILN_UNITY_TEST_CHUNK at a time, so that
# the headers they share are parsed once per group rather than once per file, and adding a file
# remakes only its own folder's groups. Files of one group share a unit, so their anonymous
# namespaces must not define the same names: a helper several of them need lives in the area's test
# support, and a fixture or fake is named for what it is in its file. Library units and test support
# compile one unit per file.

option(KILN_UNITY_TESTS "Compile the test executables' units in per-folder unity groups" ON)
set(KILN_UNITY_TEST_CHUNK 8 CACHE STRING "Test files of one folder per unity group")
# Test files compiled alone even in unity builds: the headers they reach and those of a neighbour in
# their group define the same names apart (the fake layout nodes of the dom and the computed-style
# test support), so the two cannot share a unit. Paths from the repository root.
set(KILN_UNITY_TESTS_ALONE
    engine/css/resolver/keyword_appliers_test.cc
    engine/inspector/content_load_barrier_test.cc
    engine/inspector/edited_text_store_test.cc
    engine/testing/animation/style_animation_update_frame_test.cc)

set(KILN_LIBRARIES "" CACHE INTERNAL "")
set(KILN_TEST_AREAS "" CACHE INTERNAL "")
set(KILN_BENCHMARK_SOURCES "" CACHE INTERNAL "")
set(KILN_FUZZ_SOURCES "" CACHE INTERNAL "")

# Every dependency, for every library; the linker keeps only the shared libraries a binary uses.
# The script engine comes first: the run-time loader binds every symbol the engine's library
# refers to (most of them its own) at start-up, searching the executable's libraries in the order
# they are listed, so listed first its own symbols are found at once. The graphics libraries and
# the transfer library are listed for their headers; the code loads them at their first use
# (base/files/system_library.h), so no binary depends on them at start-up.
add_library(kiln_deps INTERFACE)
target_link_libraries(kiln_deps INTERFACE kiln_dep_script_engine kiln_dep_icu kiln_dep_graphics
    kiln_dep_media kiln_dep_crypto kiln_dep_tls kiln_dep_curl kiln_dep_zlib kiln_dep_sqlite
    kiln_dep_dw kiln_dep_wslay Threads::Threads ${CMAKE_DL_LIBS} rt)
target_link_options(kiln_deps INTERFACE -Wl,--as-needed)

function(kiln_folder_of file out)
  get_filename_component(dir "${file}" DIRECTORY)
  file(RELATIVE_PATH dir "${CMAKE_SOURCE_DIR}" "${dir}")
  # internal/ folders (at any depth) belong to the folder above them.
  string(REGEX REPLACE "/internal(/.*)?$" "" dir "${dir}")
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(kiln_add_area area)
  # The glob also runs for areas that have no folder yet, so that the build notices when one
  # appears.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${area}/*.cc ${CMAKE_SOURCE_DIR}/${area}/*.c)
  set(folders "")
  set(tests "")
  set(support "")
  foreach(src IN LISTS sources)
    kiln_folder_of("${src}" folder)
    if(src MATCHES "_test\\.cc$")
      list(APPEND tests "${src}")
    elseif(src MATCHES "_benchmark\\.cc$")
      set(KILN_BENCHMARK_SOURCES "${KILN_BENCHMARK_SOURCES};${src}" CACHE INTERNAL "")
    elseif(src MATCHES "_fuzzer\\.cc$")
      set(KILN_FUZZ_SOURCES "${KILN_FUZZ_SOURCES};${src}" CACHE INTERNAL "")
    elseif(folder MATCHES "(^|/)(test|testing)$" OR folder MATCHES "(^|/)(test|testing)/")
      list(APPEND support "${src}")
    elseif(src MATCHES "/main\\.cc$")
      # A program's entry (kiln's, kiln-dump's) belongs to its executable alone.
    else()
      list(APPEND folders "${folder}")
      string(REPLACE "/" "_" lib "kiln_${folder}")
      list(APPEND ${lib}_sources "${src}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" lib "kiln_${folder}")
    add_library(${lib} STATIC ${${lib}_sources})
    target_link_libraries(${lib} PUBLIC kiln_deps)
    kiln_target_defaults(${lib})
    kiln_pch_script_folder("${folder}" script)
    if(script)
      kiln_use_pch(${lib} script)
    else()
      kiln_use_pch(${lib} base)
    endif()
    set(KILN_LIBRARIES "${KILN_LIBRARIES};${lib}" CACHE INTERNAL "")
  endforeach()
  if(support)
    add_library(kiln_${area}_test_support STATIC ${support})
    target_link_libraries(kiln_${area}_test_support PUBLIC kiln_deps GTest::gtest
                          GTest::gmock)
    kiln_target_defaults(kiln_${area}_test_support)
    target_compile_options(kiln_${area}_test_support PRIVATE ${KILN_TEST_UNIT_FLAGS})
    if(area IN_LIST KILN_PCH_SCRIPT_TEST_AREAS)
      kiln_use_pch(kiln_${area}_test_support test_script)
    else()
      kiln_use_pch(kiln_${area}_test_support test)
    endif()
  endif()
  if(tests)
    set(KILN_TEST_AREAS "${KILN_TEST_AREAS};${area}" CACHE INTERNAL "")
    set(KILN_TESTS_${area} "${tests}" CACHE INTERNAL "")
  endif()
endfunction()

# Puts the test files TESTS of executable TARGET into unity groups: per folder, in sorted order,
# KILN_UNITY_TEST_CHUNK files a group. The group names carry the folder, so a group never mixes
# folders and a file added to one folder moves no other folder's files.
function(kiln_unity_test_groups target tests)
  set(folders "")
  foreach(src IN LISTS tests)
    get_filename_component(dir "${src}" DIRECTORY)
    file(RELATIVE_PATH dir "${CMAKE_SOURCE_DIR}" "${dir}")
    string(MAKE_C_IDENTIFIER "${dir}" key)
    list(APPEND folders "${key}")
    list(APPEND files_${key} "${src}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(key IN LISTS folders)
    list(SORT files_${key})
    set(index 0)
    foreach(src IN LISTS files_${key})
      # A file compiled alone keeps its place in the count, so that its neighbours' groups stay.
      file(RELATIVE_PATH path "${CMAKE_SOURCE_DIR}" "${src}")
      if(NOT path IN_LIST KILN_UNITY_TESTS_ALONE)
        math(EXPR group "${index} / ${KILN_UNITY_TEST_CHUNK}")
        set_source_files_properties("${src}" TARGET_DIRECTORY ${target}
                                    PROPERTIES UNITY_GROUP "${key}_${group}")
      endif()
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Called once every area is known: libraries may use each other freely (lld resolves archives in
# any order), so every binary links all of them.
function(kiln_finish_areas)
  add_library(kiln_all INTERFACE)
  target_link_libraries(kiln_all INTERFACE ${KILN_LIBRARIES} kiln_deps)
  include(GoogleTest)
  set(test_support "")
  foreach(area base win runtime_base gfx2d crashlib app engine)
    if(TARGET kiln_${area}_test_support)
      list(APPEND test_support kiln_${area}_test_support)
    endif()
  endforeach()
  foreach(area IN LISTS KILN_TEST_AREAS)
    if(NOT area)
      continue()
    endif()
    set(exe ${area}_unittests)
    add_executable(${exe} ${KILN_TESTS_${area}})
    kiln_target_defaults(${exe})
    target_compile_options(${exe} PRIVATE ${KILN_TEST_UNIT_FLAGS})
    if(KILN_UNITY_TESTS)
      kiln_unity_test_groups(${exe} "${KILN_TESTS_${area}}")
    endif()
    if(area IN_LIST KILN_PCH_SCRIPT_TEST_AREAS)
      kiln_use_pch(${exe} test_script)
    else()
      kiln_use_pch(${exe} test)
    endif()
    target_link_libraries(${exe} PRIVATE kiln_all ${test_support} GTest::gtest GTest::gmock)
    if(NOT TARGET kiln_base_test_support)
      target_link_libraries(${exe} PRIVATE GTest::gtest_main)
    endif()
    # Discovery runs when the tests run, so that building does not start every binary.
    set(environment "")
    if(KILN_TEST_ENVIRONMENT)
      set(environment ENVIRONMENT "${KILN_TEST_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300 ${environment})
  endforeach()
  if(KILN_FUZZ)
    foreach(src IN LISTS KILN_FUZZ_SOURCES)
      if(NOT src)
        continue()
      endif()
      get_filename_component(name "${src}" NAME_WE)
      add_executable(${name} "${src}")
      kiln_target_defaults(${name})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${name} PRIVATE kiln_all)
    endforeach()
  endif()
endfunction()
