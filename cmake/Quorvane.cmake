# Helpers that give every folder under src/ the same shape and keep the
# layers honest.
#
# qv_library(NAME DIR [QT] [USES lib ...] [LIBS external ...])
#   One static library from every .cpp directly in DIR (main.cpp excluded:
#   it belongs to the program). USES names the Quorvane libraries it builds
#   on; each must already exist, so libraries are declared from the bottom
#   up and a library can never name one above it. QT marks a library that
#   may include Qt (screens and the kit's widgets); every other library is
#   core code and cannot find a Qt header.
#
#   A library sees only the headers of its own folder and of the folders of
#   the libraries it uses (directly or through them): its include path is a
#   folder of links built at configure time under <build>/layers/NAME, one
#   link per header. An include that points at a folder the library does
#   not use, up or sideways, fails to compile with "No such file".
#
# Programs (the app, tests, benchmarks) link the libraries they name in the
# usual way; CMake orders them from the USES lists.

function(qv_library name dir)
  cmake_parse_arguments(ARG "QT" "" "USES;LIBS" ${ARGN})
  set(src_root "${PROJECT_SOURCE_DIR}/src")
  file(GLOB srcs CONFIGURE_DEPENDS "${src_root}/${dir}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    message(FATAL_ERROR "qv_library(${name}): ${dir} has no sources; create a library only for a folder with code")
  endif()
  add_library(${name} STATIC ${srcs})

  # The folders this library may include from: its own and, through every
  # library it uses, theirs.
  set(visible "${dir}")
  foreach(used IN LISTS ARG_USES)
    if(NOT TARGET ${used})
      message(FATAL_ERROR "qv_library(${name}): uses ${used}, which is not declared below it")
    endif()
    get_target_property(used_dirs ${used} QV_VISIBLE_DIRS)
    list(APPEND visible ${used_dirs})
    get_target_property(used_qt ${used} QV_QT)
    if(used_qt AND NOT ARG_QT)
      message(FATAL_ERROR "qv_library(${name}): core code cannot use the Qt library ${used}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_target_properties(${name} PROPERTIES QV_VISIBLE_DIRS "${visible}" QV_QT "${ARG_QT}")

  set(layer_dir "${PROJECT_BINARY_DIR}/layers/${name}")
  file(REMOVE_RECURSE "${layer_dir}")
  foreach(d IN LISTS visible)
    file(GLOB headers CONFIGURE_DEPENDS "${src_root}/${d}/*.h")
    file(MAKE_DIRECTORY "${layer_dir}/${d}")
    foreach(h IN LISTS headers)
      get_filename_component(h_name "${h}" NAME)
      file(CREATE_LINK "${h}" "${layer_dir}/${d}/${h_name}" SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${name} PRIVATE "${layer_dir}")

  if(ARG_USES)
    target_link_libraries(${name} PUBLIC ${ARG_USES})
  endif()
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()
