# Run by ctest for each test program (see TestSuites.cmake): lists the program's suites and
# adds one test for each. Expects _exe, _labels and _dir.
get_filename_component(_name "${_exe}" NAME)
if(NOT EXISTS "${_exe}")
  add_test("${_name}_NOT_BUILT" "${_exe}")
  return()
endif()
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${_exe}" --gtest_list_tests
  WORKING_DIRECTORY "${_dir}" OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc
  TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(WARNING "${_exe} --gtest_list_tests failed (${_rc}): ${_err}")
  add_test("${_name}_NOT_LISTED" "${_exe}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" _lines "${_out}")
foreach(_line IN LISTS _lines)
  # Suites stand at the line start ("Suite." or "Prefix/Suite.  # TypeParam = ..."), tests below.
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    set(_suite "${CMAKE_MATCH_1}")
    add_test("${_suite}" "${_exe}" "--gtest_filter=${_suite}.*")
    set(_env "QT_QPA_PLATFORM=offscreen")
    # A suite named ...PolishDesktop runs as a Polish desktop starts the programs.
    if(_suite MATCHES "PolishDesktop$")
      list(APPEND _env "LANG=pl_PL.UTF-8" "LC_ALL=pl_PL.UTF-8")
    endif()
    # A suite named ...AtThePort gets the faults at the camera's USB port (tests/support/portfaults),
    # after a sanitizer's runtime, which must come first.
    if(_suite MATCHES "AtThePort" AND _port_faults)
      if(_sanitizer_runtime)
        list(APPEND _env "LD_PRELOAD=${_sanitizer_runtime}:${_port_faults}")
      else()
        list(APPEND _env "LD_PRELOAD=${_port_faults}")
      endif()
    endif()
    set_tests_properties("${_suite}" PROPERTIES
      LABELS "${_labels}" WORKING_DIRECTORY "${_dir}" ENVIRONMENT "${_env}")
  endif()
endforeach()
