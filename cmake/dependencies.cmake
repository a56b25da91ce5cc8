# Every outside library the project links, found once here. A missing one stops the configure step with the name
# of the Debian package that brings it, so a new machine's first error says what to install.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(qv_missing what package)
  message(FATAL_ERROR "Missing ${what}: install the Debian package ${package} (bash scripts/install-deps.sh does).")
endfunction()

# Only to keep Tesseract's own OpenMP threads out of each recognition (see platform/tesseract).
find_package(OpenMP COMPONENTS CXX)
if(NOT OpenMP_CXX_FOUND)
  qv_missing("OpenMP for ${CMAKE_CXX_COMPILER_ID}" "libomp-dev (clang) or libgomp1 (g++)")
endif()

# qv_modules(PREFIX module:package ...): the pkg-config modules as one imported target PkgConfig::PREFIX.
macro(qv_modules prefix)
  set(_qv_modules)
  foreach(_qv_pair ${ARGN})
    string(REGEX REPLACE ":.*" "" _qv_module "${_qv_pair}")
    string(REGEX REPLACE ".*:" "" _qv_package "${_qv_pair}")
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists ${_qv_module} RESULT_VARIABLE _qv_rc)
    if(NOT _qv_rc EQUAL 0)
      qv_missing("the pkg-config module ${_qv_module}" ${_qv_package})
    endif()
    list(APPEND _qv_modules ${_qv_module})
  endforeach()
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${_qv_modules})
endmacro()

qv_modules(TCLTK tcl8.6:tcl8.6-dev tk8.6:tk8.6-dev)
qv_modules(X11LIBS x11:libx11-dev xext:libxext-dev xtst:libxtst-dev xrandr:libxrandr-dev
                   xcomposite:libxcomposite-dev xfixes:libxfixes-dev)
qv_modules(TESSERACT tesseract:libtesseract-dev lept:libleptonica-dev)
qv_modules(CURL libcurl:libcurl4-openssl-dev)
# libtesseract-dev takes any libcurl flavour, but the HTTPS client's error kinds and CA handling are OpenSSL's.
file(REAL_PATH "${CURL_LINK_LIBRARIES}" _qv_curl)
if(NOT _qv_curl MATCHES "/libcurl\\.so")
  qv_missing("libcurl built with OpenSSL (found ${_qv_curl})" libcurl4-openssl-dev)
endif()
qv_modules(ICU icu-uc:libicu-dev)
qv_modules(FONTS freetype2:libfreetype-dev fontconfig:libfontconfig-dev)
qv_modules(NOTIFY libnotify:libnotify-dev)
find_package(OpenSSL)
if(NOT OpenSSL_FOUND)
  qv_missing("OpenSSL's headers" libssl-dev)
endif()
find_package(nlohmann_json 3 QUIET)
if(NOT nlohmann_json_FOUND)
  qv_missing("nlohmann-json" nlohmann-json3-dev)
endif()

# Only OpenCV core and imgproc are installed (the full package pulls in hundreds of others), so find them by path.
find_path(OPENCV_INCLUDE_DIR opencv2/imgproc.hpp PATH_SUFFIXES opencv4)
find_library(OPENCV_CORE_LIB opencv_core)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc)
if(NOT OPENCV_INCLUDE_DIR OR NOT OPENCV_CORE_LIB OR NOT OPENCV_IMGPROC_LIB)
  qv_missing("OpenCV core and imgproc" "libopencv-core-dev and libopencv-imgproc-dev")
endif()
add_library(qv_opencv INTERFACE)
target_include_directories(qv_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(qv_opencv INTERFACE ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB})

# The tests need all of theirs too: a test left out for a missing library would pass CI unseen.
if(QV_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    qv_missing("GoogleTest" "libgtest-dev and libgmock-dev")
  endif()
  qv_modules(HTTPLIB cpp-httplib:libcpp-httplib-dev)
  qv_modules(GIO gio-2.0:libglib2.0-dev)
endif()
