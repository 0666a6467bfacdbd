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

# Sources of one game subsystem directory (top level only).
function(velmora_glob_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
