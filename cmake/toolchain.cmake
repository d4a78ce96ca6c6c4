# Compiler, linker and launcher settings shared by every target.

find_program(KILN_CCACHE ccache)
if(KILN_CCACHE)
  # The cache must know the precompiled headers (cmake/precompiled_headers.cmake): without this
  # sloppiness it refuses every unit that reads one. The setting travels with the compile command,
  # so that it holds whatever the machine's own cache configuration says.
  set(_ccache_launcher env CCACHE_SLOPPINESS=pch_defines,time_macros ${KILN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_ccache_launcher})
endif()

find_program(KILN_LLD NAMES ld.lld lld)
if(NOT KILN_LLD)
  message(FATAL_ERROR "lld is required (run tools/bootstrap)")
endif()
add_link_options(-fuse-ld=lld)
# Static libraries are thin archives: they name their object files in place of holding a second
# copy of each, which kept well over a gigabyte of the build folder twice.
foreach(language C CXX)
  set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
# The executable exports its handle-tracker accessor, so that every module of the process finds
# and shares the executable's tracker (base/process/handle_tracker.h).
add_link_options(-Wl,--export-dynamic-symbol=KilnGetHandleTrackerExport)

# Our own code is held to every warning; dependency headers come in as system headers.
set(KILN_WARNING_FLAGS -Wall -Wextra -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives of these through inlined standard containers (the overread
  # one through the standard headers of a precompiled header).
  list(APPEND KILN_WARNING_FLAGS -Wno-maybe-uninitialized -Wno-stringop-overflow
       -Wno-stringop-overread -Wno-array-bounds -Wno-restrict -Wno-dangling-pointer)
endif()

add_compile_options(-fno-omit-frame-pointer)
# Debug sections are compressed, in the objects and in what is linked from them: about half of
# every build folder is debug information, and compressed it takes less than half the disk. The
# compiler's cost is unmeasurable; the linker compresses on all processors.
add_compile_options(-gz)
# Every unit keeps line tables only (function names and lines: what a stack, a crash report and a
# debugger's steps need), unless KILN_FULL_DEBUG_INFO asks for the variables too: the variable
# tracking of full debug information is a third to a half of what a unit costs to compile.
option(KILN_FULL_DEBUG_INFO "Full debug information (local variables) in the plain build's units" OFF)
if(NOT KILN_FULL_DEBUG_INFO OR KILN_SANITIZE)
  add_compile_options(-g1)
endif()
add_link_options(-Wl,--compress-debug-sections=zlib)
if(KILN_SANITIZE)
  add_compile_options(-fsanitize=${KILN_SANITIZE} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${KILN_SANITIZE})
  add_compile_definitions(KILN_SANITIZER_BUILD=1)
  # The code under test is optimised at -O1 in a checked build: the checkers' instrumentation
  # made an -O2 unit two to three times as long to compile as the plain one (about 60 % of a cold
  # run's processor time went to the two checked builds), -O1 halves that, and the checkers find
  # what they find at either level.
  add_compile_options(-O1)
  # A checked build's executables are linked at a fixed address. The undefined-behaviour checker
  # keeps a record with addresses for every check it compiles (hundreds of megabytes of data in a
  # test executable); a position-independent executable has each of those addresses relocated at
  # every start, which wrote to all of that data and made every test process (and every page
  # process a test starts) take most of a second before its first line ran. At a fixed address
  # the records are read from the file only when a check reports. The plain build's executables
  # stay position-independent.
  add_link_options(-no-pie)
  if(KILN_SANITIZE MATCHES "thread")
    # Every registered test runs with the suppressions of reports from the uninstrumented script
    # engine library. The checker waits a second at the end of every process whose threads still
    # run, to hear what they do after the main routine returned; a test process, and every page
    # process it starts and waits for, paid that second (about a quarter of the suite's time).
    # A twentieth of it is kept: the program's threads are idle or joined by then.
    set(KILN_TEST_ENVIRONMENT
        "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/tsan_suppressions.txt:atexit_sleep_ms=50")
  endif()
  if(KILN_SANITIZE MATCHES "address")
    # Every registered test runs with the suppressions of leaks inside the uninstrumented font
    # configuration library, and without the list of suppressions used that each process would
    # print at its end (child processes write to the test's standard error too).
    set(KILN_TEST_ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan_suppressions.txt:print_suppressions=0")
  endif()
  if(KILN_SANITIZE MATCHES "undefined")
    # The script engine is built without run-time type information, which the vptr check needs
    # for every class it sees, engine classes included.
    add_compile_options(-fno-sanitize=vptr)
    add_link_options(-fno-sanitize=vptr)
  endif()
endif()

# Applies the project's flags to one of our own targets.
function(kiln_target_defaults target)
  target_compile_options(${target} PRIVATE ${KILN_WARNING_FLAGS})
  # An executable's own units are position-independent code like the libraries' (-fPIC after the
  # executable's -fPIE wins), so that they share the libraries' precompiled headers.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# The test executables' own units and their test support keep line tables only even where the
# code under test has full debug information (KILN_FULL_DEBUG_INFO): a failure's stack and a
# debugger's steps through the test need no more.
set(KILN_TEST_UNIT_FLAGS -g1)

if(KILN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "Fuzz targets need clang: configure with CXX=clang++ CC=clang")
  endif()
  # Coverage instrumentation everywhere; only the fuzz targets themselves link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
