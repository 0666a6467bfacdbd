# Adds every immediate subdirectory of DIR that has a CMakeLists.txt, in name order,
# so a new tool or asset generator needs no edit of a shared file.
function(velmora_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*/CMakeLists.txt")
  list(SORT children)
  foreach(child ${children})
    get_filename_component(child_dir "${child}" DIRECTORY)
    add_subdirectory("${child_dir}")
  endforeach()
endfunction()

# Sources of one floor's directory (top level only).
function(velmora_glob_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# One floor's library, velmora_FLOOR: every .cpp at the top of its folder, linking
# (PUBLIC) the floor below it and the outside libraries it uses itself, so no floor
# can link one above it. A floor without sources yet is an interface library that
# passes its links on, so the next one up can already name it.
# velmora_floor_library(FLOOR [LINKS target...] [EXCLUDE regex])
function(velmora_floor_library floor)
  cmake_parse_arguments(FLOOR "" "EXCLUDE" "LINKS" ${ARGN})
  velmora_glob_sources(sources ${floor})
  if(FLOOR_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${FLOOR_EXCLUDE}")
  endif()
  set(target velmora_${floor})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${FLOOR_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${FLOOR_LINKS})
  endif()
endfunction()
