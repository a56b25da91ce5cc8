# qv_library(name SOURCES ... DEPS ...): one static library per folder, headers included as "folder/file.h".
function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qv_test(name LABEL unit|gui|e2e SOURCES ... DEPS ... [TIMEOUT s] [WM openbox] [THREADED] [BUS]): one GoogleTest binary,
# run by CTest. gui and e2e tests run under the Xvfb wrapper, which starts a private X server for the test (and, with
# WM, a window manager on it; with BUS, a session bus). In a ThreadSanitizer build the unit tests and the THREADED gui tests carry the label
# "tsan", and any report fails the test.
function(qv_test name)
  cmake_parse_arguments(A "THREADED;BUS" "LABEL;TIMEOUT;WM" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
      QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(A_LABEL STREQUAL "unit")
    add_test(NAME ${name} COMMAND ${name})
  else()
    set(bus)
    if(A_BUS)
      set(bus dbus-run-session --)  # a private session bus for the test's services
    endif()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with-xvfb.sh ${bus} $<TARGET_FILE:${name}>)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(labels ${A_LABEL})
  set(env "")
  if(QV_SANITIZE_THREAD AND (A_LABEL STREQUAL "unit" OR A_THREADED))
    list(APPEND labels tsan)
    list(APPEND env "TSAN_OPTIONS=halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(A_WM)
    list(APPEND env "QV_TEST_WM=${A_WM}")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${A_TIMEOUT})
  if(env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
