# vimago_precompile(TARGET HEADER): TARGET uses cmake/pch/HEADER precompiled, so the Qt and test
# headers are parsed once per build instead of once per file. The first target of a header
# builds it; the others of the same kind reuse that one.
function(vimago_precompile target header)
  if(NOT VIMAGO_PCH)
    return()
  endif()
  get_target_property(kind ${target} TYPE)
  string(MAKE_C_IDENTIFIER "vimago_pch_owner_${header}_${kind}" key)
  get_property(owner GLOBAL PROPERTY ${key})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/${header})
    set_property(GLOBAL PROPERTY ${key} ${target})
  endif()
endfunction()

# vimago_glob_sources(VAR [TRUE]): the .cpp and .h files of the current source folder, with its
# sub-folders when the second argument is true.
function(vimago_glob_sources var)
  if(ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# vimago_library(NAME [RECURSE] LIBS ...): a static library of every .cpp/.h directly in the
# folder (RECURSE: and in its sub-folders), except program mains (main*.cpp).
function(vimago_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "LIBS" ${ARGN})
  vimago_glob_sources(srcs ${ARG_RECURSE})
  list(FILTER srcs EXCLUDE REGEX "/main[^/]*\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    vimago_precompile(${name} sources.h)
    if(VIMAGO_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# vimago_test_module(MODULE [RECURSE] [PROGRAM name] [ONLY regex...] [EXCLUDE regex...]
# [LABELS module...] LIBS ...): one GoogleTest program per module from tests/MODULE/*.cpp
# (RECURSE: and its sub-folders, but for the files EXCLUDE matches), labelled with the module's
# name and those of LABELS (the other modules it tests). PROGRAM names another program of the
# module (the default is test_MODULE) made of the files ONLY matches.
function(vimago_test_module module)
  cmake_parse_arguments(ARG "RECURSE" "PROGRAM" "ONLY;EXCLUDE;LIBS;LABELS" ${ARGN})
  vimago_glob_sources(srcs ${ARG_RECURSE})
  if(ARG_ONLY)
    string(JOIN "|" only ${ARG_ONLY})
    list(FILTER srcs INCLUDE REGEX "${only}")
  endif()
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  set(target test_${module})
  if(ARG_PROGRAM)
    set(target ${ARG_PROGRAM})
  endif()
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vimago_test_support GTest::gtest GTest::gmock)
  # The same definitions in every test program, so they share one precompiled header.
  target_compile_definitions(${target} PRIVATE
    VIMAGO_BIN_DIR="${VIMAGO_BIN_DIR}"
    VIMAGO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${target} vimago_data)
  # The test code itself needs no optimiser, which takes half its compile time at -O2; the
  # libraries under test keep the build's own level.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  vimago_precompile(${target} tests.h)
  # The test files are many small ones that parse the same headers: compiled in batches.
  if(VIMAGO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes the files as headers, so GCC warns of every fixture in an unnamed namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  vimago_add_test_suites(${target} LABELS ${module} ${ARG_LABELS})
endfunction()

# vimago_program_folder_data(TARGET FOLDER [DATA dir] [FIRSTINSTALL dir] [MERGE_TOOL program]
# [DEPENDS ...]): a target, part of every build, that puts the shipped files into the program
# folder FOLDER: those of data/ where the folder's copy is not one the studio or the programs
# changed, those of cmake/firstinstall (the settings, the password) only where missing. A kept
# language or printouts file gets what the shipped one has and it lacks from MERGE_TOOL (by
# default the tree's vimago_shippedmerge).
function(vimago_program_folder_data target folder)
  cmake_parse_arguments(ARG "" "DATA;FIRSTINSTALL;MERGE_TOOL" "DEPENDS" ${ARGN})
  set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  if(NOT ARG_DATA)
    set(ARG_DATA ${root}/data)
  endif()
  if(NOT ARG_FIRSTINSTALL)
    set(ARG_FIRSTINSTALL ${root}/cmake/firstinstall)
  endif()
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${folder})
  if(NOT ARG_MERGE_TOOL AND TARGET vimago_shippedmerge)
    set(ARG_MERGE_TOOL $<TARGET_FILE:vimago_shippedmerge>)
    set(merge_target vimago_shippedmerge)
  endif()
  # What the build put there is recorded beside the folder (bin.shipped), so that a rebuild
  # tells the studio's changes from its own.
  if(EXISTS ${ARG_DATA})
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${ARG_DATA} -DTARGET_DIR=${folder}
      -DRECORD=${folder}.shipped -DMERGE_TOOL=${ARG_MERGE_TOOL}
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CopyShipped.cmake)
  endif()
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${ARG_FIRSTINSTALL}
    -DTARGET_DIR=${folder} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CopyIfMissing.cmake)
  if(ARG_DEPENDS)
    set(depends DEPENDS ${ARG_DEPENDS})
  endif()
  add_custom_target(${target} ALL ${commands} ${depends} COMMENT "Copying data/ into ${folder}")
  if(merge_target)
    add_dependencies(${target} ${merge_target})
  endif()
endfunction()
