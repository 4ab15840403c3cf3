# Configures a project of three folders whose libraries link
#   low <- middle <- high
# with the include edges check of src/CMakeLists.txt: first as the links
# allow, then with one include each against them, and requires the check to
# pass and then to fail, naming each file and edge.
cmake_minimum_required(VERSION 3.25)

set(project ${WORK_DIR}/project)
file(REMOVE_RECURSE ${WORK_DIR})

function(write relative text)
  file(WRITE ${project}/${relative} "${text}\n")
endfunction()

write(CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(IncludeEdges LANGUAGES NONE)
add_library(zandrel_low INTERFACE)
add_library(zandrel_middle INTERFACE)
add_library(zandrel_high INTERFACE)
target_link_libraries(zandrel_middle INTERFACE zandrel_low)
target_link_libraries(zandrel_high INTERFACE zandrel_middle)
include(${ZANDREL_SOURCE_DIR}/cmake/ZandrelIncludeEdges.cmake)
zandrel_check_include_edges(\${PROJECT_SOURCE_DIR}/src low middle high)")
write(src/low/low.h "#pragma once")
write(src/middle/middle.h "#pragma once\n#include \"low/low.h\"")
# Through middle: an edge that the links allow indirectly.
write(src/high/high.cpp "#include \"high/high.h\"\n#include \"middle/middle.h\"\n  #  include \"low/low.h\"")
write(src/high/high.h "#pragma once\n#include <vector>\n#include \"other/not_a_folder.h\"")

function(configure expect_success)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${WORK_DIR}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect_success AND NOT result EQUAL 0)
    message(FATAL_ERROR "The check refused edges the links allow:\n${output}")
  endif()
  if(NOT expect_success AND result EQUAL 0)
    message(FATAL_ERROR "The check let edges pass that the links do not allow:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

configure(TRUE)

# Against the links: a folder including one that links it, and a file in a
# subfolder including its neighbour's folder that it does not link.
write(src/low/low.cpp "#include \"low/low.h\"\n#include \"middle/middle.h\"")
write(src/middle/deep/part.h "#pragma once\n#include \"high/high.h\"")
file(REMOVE_RECURSE ${WORK_DIR}/build)
configure(FALSE)
string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
foreach(expected
    "src/low/low.cpp includes \"middle/...\": low -> middle, but zandrel_low does not link zandrel_middle"
    "src/middle/deep/part.h includes \"high/...\": middle -> high, but zandrel_middle does not link zandrel_high")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The failure does not say: ${expected}\nIt said: ${output}")
  endif()
endforeach()
foreach(unexpected "low.h" "high.cpp" "other/")
  string(FIND "${output}" "${unexpected} includes" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The failure names an allowed edge (${unexpected}): ${output}")
  endif()
endforeach()
