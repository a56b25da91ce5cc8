#pragma once
// Per-pixel alpha: a Tk toplevel made with a 32-bit TrueColor visual ("-visual {truecolor 32} -colormap new")
// whose premultiplied pixels a compositing manager blends over the desktop. On the UI thread, on Tk's display.
#include <opencv2/core.hpp>

#include <vector>

#include "common/geometry.h"
#include "platform/window_system.h"

namespace qv::platform {

// A compositing manager runs on the display's default screen: it owns the selection _NET_WM_CM_S<screen>.
bool compositor_running(void* display);
// The default screen offers a 32-bit TrueColor visual.
bool has_argb_visual(void* display);
// Copies premultiplied B, G, R, A pixels (CV_8UC4) into the window at (0, 0). False when the window is no
// 32-bit one or the server refused.
bool put_argb_pixels(NativeWindow w, const cv::Mat& premultiplied_bgra);
// Shapes the window to the pixels from alpha 128 on and `input` (window coordinates), so without a compositor it
// looks colour-keyed rather than black where it is see-through; pointer input goes only to `input`. A shaped
// window keeps no pixels outside its shape: shape it before putting a new frame. False when the server refused.
bool shape_argb_window(NativeWindow w, const cv::Mat& premultiplied_bgra, const std::vector<Rect>& input);
// Pointer input reaches the toplevel only inside `input` (window coordinates). X passes the pointer on outside
// the window's drawn shape all the same. False when the server refused.
bool set_input_region(NativeWindow w, const std::vector<Rect>& input);

}  // namespace qv::platform
