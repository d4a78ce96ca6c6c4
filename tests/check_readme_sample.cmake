# Checks that a sample in the README is the code a test runs: the lines of SOURCE from the first
# one starting with FIRST to the next one that is exactly LAST must stand in README as an
# indented code block (four spaces before each line that is not empty).
#
#   cmake -DREADME=README.md -DSOURCE=tests/apps/NAME/main.js -DFIRST=text -DLAST=text
#         -P check_readme_sample.cmake

file(STRINGS "${SOURCE}" lines)
set(sample "")
set(inside OFF)
foreach(line IN LISTS lines)
  if(NOT inside)
    string(FIND "${line}" "${FIRST}" at)
    if(at EQUAL 0)
      set(inside ON)
    endif()
  endif()
  if(inside)
    if(line STREQUAL "")
      string(APPEND sample "\n")
    else()
      string(APPEND sample "    ${line}\n")
    endif()
    if(line STREQUAL "${LAST}")
      break()
    endif()
  endif()
endforeach()
if(sample STREQUAL "")
  message(FATAL_ERROR "${SOURCE} has no line starting with: ${FIRST}")
endif()
file(READ "${README}" readme)
string(FIND "${readme}" "${sample}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the README's sample differs from ${SOURCE}; it should read:\n${sample}")
endif()
