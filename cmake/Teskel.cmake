# Shared build helpers for the suite's folders.

# teskel_library(<target> [DEPS <targets...>] [EXCLUDE <regex>])
# One library per folder: every .cpp under the calling folder (sub-folders
# included) except those matching EXCLUDE (main files of programs). A folder
# with headers only becomes an INTERFACE library. Headers are included by
# their path from the project root, e.g. #include "Core/Solid.h".
function(teskel_library target)
  cmake_parse_arguments(L "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    if(L_DEPS)
      target_link_libraries(${target} PUBLIC ${L_DEPS})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    if(L_DEPS)
      target_link_libraries(${target} INTERFACE ${L_DEPS})
    endif()
  endif()
endfunction()

# teskel_program(<name> SOURCES <files...> LIBS <targets...>)
# One executable per deliverable, placed in <build>/bin.
function(teskel_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
