# Helpers that give every folder under src/ the same shape.
#
# qv_library(NAME DIR [QT] [LIBS ...])
#   One static library from every .cpp directly in DIR. A folder with no
#   sources yet still yields a target, so callers can link it from day one.
#   QT marks a library that may include Qt (screens and the kit's widgets);
#   every other library is core code and must not.
#
# All Quorvane libraries are collected in QV_ALL_LIBS. Executables link them
# as one rescanned group, so libraries may call each other's entry points
# without the link order mattering.
set_property(GLOBAL PROPERTY QV_ALL_LIBS "")

function(qv_library name dir)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    set(srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  if(ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::PrintSupport)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_ALL_LIBS ${name})
endfunction()

# Links every Quorvane library (and their external dependencies) into TARGET.
function(qv_link_all target)
  get_property(libs GLOBAL PROPERTY QV_ALL_LIBS)
  string(REPLACE ";" "," joined "${libs}")
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${joined}>")
  foreach(lib IN LISTS libs)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::PrintSupport PkgConfig::ODBC PkgConfig::SODIUM CURL::libcurl)
endfunction()
