# qv_library(name SOURCES ... DEPS ...): one static library per folder, headers included as "folder/file.h".
function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qv_test(name LABEL unit|gui|e2e SOURCES ... DEPS ... [TIMEOUT s] [WM openbox]): one GoogleTest binary, run by
# CTest. gui and e2e tests run under the Xvfb wrapper, which starts a private X server for the test (and, with WM,
# a window manager on it).
function(qv_test name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT;WM" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_LABEL STREQUAL "unit")
    add_test(NAME ${name} COMMAND ${name})
  else()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh $<TARGET_FILE:${name}>)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABEL}" TIMEOUT ${A_TIMEOUT})
  if(A_WM)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QV_TEST_WM=${A_WM}")
  endif()
endfunction()
