# The kinds of target that the project is made of.

# Sets `variable` to the C and C++ files below `folder`.
function(velmora_sources variable folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.c)
  set(${variable} ${found} PARENT_SCOPE)
endfunction()

# In a strict build, makes a symbol that `target` uses and nothing defines a link error.
function(velmora_require_symbols target)
  if(VELMORA_STRICT AND NOT VELMORA_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:-z,defs)
  endif()
endfunction()

# velmora_add_module(<target> FILE <name> [COPIES <n>] [SOURCES <files>...] [LIBRARIES <targets>...])
#
# A module that the library loads at run time, by default from the sources of the current folder. COPIES adds the
# numbered links (name2.dll to name<n>.dll) by which an engine pool widens.
function(velmora_add_module target)
  cmake_parse_arguments(arg "" "FILE;COPIES" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT arg_SOURCES)
    velmora_sources(arg_SOURCES ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  cmake_path(GET arg_FILE STEM stem)
  cmake_path(GET arg_FILE EXTENSION extension)
  add_library(${target} MODULE ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${stem} SUFFIX ${extension})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/modules)
  target_link_libraries(${target} PRIVATE velmora ${arg_LIBRARIES})
  velmora_require_symbols(${target})
  if(VELMORA_FUZZERS)
    # libFuzzer keeps the coverage counters of every instrumented object it has seen, so a module that the library
    # unloads must stay mapped.
    target_link_options(${target} PRIVATE LINKER:-z,nodelete)
  endif()
  add_dependencies(velmora_runtime ${target})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN:$ORIGIN/..")
  install(TARGETS ${target} LIBRARY DESTINATION ${VELMORA_INSTALL_MODULE_DIR})
  if(arg_COPIES)
    foreach(number RANGE 2 ${arg_COPIES})
      set(copy ${stem}${number}${extension})
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${arg_FILE} $<TARGET_FILE_DIR:${target}>/${copy})
      install(CODE "file(CREATE_LINK ${arg_FILE} \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELMORA_INSTALL_MODULE_DIR}/${copy}\" SYMBOLIC)")
    endforeach()
  endif()
endfunction()

# Adds every subfolder of the current one that has a CMakeLists.txt.
function(velmora_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${lists})
    cmake_path(GET list PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# All that the library needs beside itself at run time: modules and data files.
add_custom_target(velmora_runtime ALL)
