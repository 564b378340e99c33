# Only the entry-point indexes include an entry-point index.
#
#   cmake -DSOURCE_DIR=<project> -P entry_point_includes.cmake
#
# Each folder's entry_points.h maps the names that issues use to the code,
# as one-line forwards. Code calls the functions by their own names and
# includes their own headers, so no file under src/, bench/ or fuzz/ other
# than an entry_points.h or entry_points.cpp includes one.
#
# Tests: a test may include an index only to call the names it declares
# (a test that checks what an issue asks for under the issue's name is a
# test of the entry points themselves). A test that includes an index
# without calling any of its names is using it as a shortcut to the real
# headers, and fails here like any other file.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*entry_points\\.h)[\">]")

# The names an index declares: the identifier before the first "(" of each
# declaration, which starts at the first column of the header.
function(declared_names header out)
  file(STRINGS "${header}" lines REGEX "^[A-Za-z].*[A-Za-z0-9_]\\(")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(using|namespace|template|class|struct|enum|#)")
      continue()
    endif()
    if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# True when the text calls one of the names.
function(calls_any text names out)
  foreach(name IN LISTS names)
    if(text MATCHES "(^|[^A-Za-z0-9_])${name}[ \t]*\\(")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

set(faults "")
foreach(area IN ITEMS src tests bench fuzz)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${area}/*.h" "${SOURCE_DIR}/${area}/*.hpp" "${SOURCE_DIR}/${area}/*.cpp"
       "${SOURCE_DIR}/${area}/*.cc")
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    if(name STREQUAL "entry_points.h" OR name STREQUAL "entry_points.cpp")
      continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "${include_pattern}")
    if(NOT includes)
      continue()
    endif()
    if(NOT area STREQUAL "tests")
      foreach(line IN LISTS includes)
        string(REGEX MATCH "${include_pattern}" _ "${line}")
        list(APPEND faults "${file}: includes ${CMAKE_MATCH_1}: include the header of the function it calls")
      endforeach()
      continue()
    endif()
    file(READ "${SOURCE_DIR}/${file}" text)
    string(REGEX REPLACE "#[ \t]*include[^\n]*" "" text "${text}")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "${include_pattern}" _ "${line}")
      set(index "${CMAKE_MATCH_1}")
      if(NOT EXISTS "${SOURCE_DIR}/src/${index}")
        list(APPEND faults "${file}: includes ${index}, which is not an index under src/")
        continue()
      endif()
      declared_names("${SOURCE_DIR}/src/${index}" names)
      calls_any("${text}" "${names}" used)
      if(NOT used)
        list(APPEND faults "${file}: includes ${index} but calls none of its names: include the real headers")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Entry-point indexes included outside the indexes:\n  ${text}")
endif()
message(STATUS "Entry-point indexes are included only by the indexes and the tests that call their names")
