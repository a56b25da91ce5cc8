#pragma once
// Per-pixel alpha: a Tk toplevel made with a 32-bit TrueColor visual ("-visual {truecolor 32} -colormap new")
// whose premultiplied pixels a compositing manager blends over the desktop. On the UI thread, on Tk's display.
#include <opencv2/core.hpp>

#include "platform/window_system.h"

namespace qv::platform {

// A compositing manager runs on the display's default screen: it owns the selection _NET_WM_CM_S<screen>.
bool compositor_running(void* display);
// The default screen offers a 32-bit TrueColor visual.
bool has_argb_visual(void* display);
// Copies premultiplied B, G, R, A pixels (CV_8UC4) into the window at (0, 0), and lets only the pixels from
// alpha 128 on take pointer input. False when the window is no 32-bit one or the server refused.
bool put_argb_pixels(NativeWindow w, const cv::Mat& premultiplied_bgra);

}  // namespace qv::platform
