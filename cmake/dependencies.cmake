# Every outside library the project links, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Only to keep Tesseract's own OpenMP threads out of each recognition (see platform/tesseract).
find_package(OpenMP REQUIRED COMPONENTS CXX)
pkg_check_modules(TCLTK REQUIRED IMPORTED_TARGET tcl8.6 tk8.6)
pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xext xtst xrandr xcomposite xfixes)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract lept)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
pkg_check_modules(NOTIFY REQUIRED IMPORTED_TARGET libnotify)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

# Only OpenCV core and imgproc are installed (the full package pulls in hundreds of others), so find them by path.
find_path(OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(OPENCV_CORE_LIB opencv_core REQUIRED)
find_library(OPENCV_IMGPROC_LIB opencv_imgproc REQUIRED)
add_library(qv_opencv INTERFACE)
target_include_directories(qv_opencv SYSTEM INTERFACE ${OPENCV_INCLUDE_DIR})
target_link_libraries(qv_opencv INTERFACE ${OPENCV_IMGPROC_LIB} ${OPENCV_CORE_LIB})

if(QV_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
