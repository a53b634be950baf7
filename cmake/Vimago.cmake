# vimago_library(NAME DIR LIBS ...): a static library of every .cpp/.h directly in DIR,
# except program mains (main*.cpp).
function(vimago_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main[^/]*\\.cpp$")
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# vimago_test_module(MODULE LIBS ...): one GoogleTest program per module from tests/MODULE/*.cpp,
# labelled with the module's name.
function(vimago_test_module module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT srcs)
    return()
  endif()
  set(target test_${module})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vimago_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    VIMAGO_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    VIMAGO_BIN_DIR="${VIMAGO_BIN_DIR}"
    VIMAGO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${target} vimago_data)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${module} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
