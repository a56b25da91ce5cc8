# The settings window with its hotkey rows, and autostart.
qv_library(panel_settings
           SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_window.cpp ${CMAKE_CURRENT_LIST_DIR}/seg_buttons.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/hotkey_rows.cpp ${CMAKE_CURRENT_LIST_DIR}/hotkey_capture.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/range_settings.cpp ${CMAKE_CURRENT_LIST_DIR}/autostart.cpp
           DEPS config translation panel_placement tk platform common)
