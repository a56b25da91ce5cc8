# The tray icon and close action, the floating mini bar of minimal mode and the start-up tip.
# The tray facility in platform/ drives Tk, so tk follows platform here.
qv_library(panel_tray
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/rgba_canvas.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/mini_bar_model.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/mini_bar_render.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/mini_bar.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tray_icon.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/startup_tip.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/withdraw_in_place.cpp
  DEPS hover_windows config panel_placement platform tk common qv_opencv)
