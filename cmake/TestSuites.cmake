# vimago_add_test_suites(TARGET LABELS ... [WORKING_DIRECTORY dir]): one CTest test per GoogleTest
# suite of TARGET, found when ctest starts (as gtest_discover_tests' PRE_TEST mode does). A process
# per suite instead of per test: starting a test program with Qt costs more than most tests, and
# several times more under the sanitizers.
function(vimago_add_test_suites target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "LABELS" ${ARGN})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(_exe \"$<TARGET_FILE:${target}>\")
set(_labels \"${ARG_LABELS}\")
set(_dir \"${ARG_WORKING_DIRECTORY}\")
set(_port_faults \"$<$<TARGET_EXISTS:vimago_port_faults>:$<TARGET_FILE:vimago_port_faults>>\")
set(_sanitizer_runtime \"${VIMAGO_SANITIZER_RUNTIME}\")
include(\"${VIMAGO_TEST_SUITES_SCRIPT}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

set(VIMAGO_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)
