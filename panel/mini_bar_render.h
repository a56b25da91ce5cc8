#pragma once
// Pixels of the mini bar: each frame drawn three times larger and scaled down for smooth edges, and its
// flattening onto the colour key for a window that can show only fully opaque or fully keyed pixels.
#include <opencv2/core.hpp>

#include "panel/mini_bar_model.h"

namespace qv {

// The frame as frame.width x frame.height RGBA. A logo frame shows `logo` (RGBA, any size) scaled to the bar,
// or without one an indigo circle with the play sign. Without `lens_hole` the camera's lens keeps its circle's
// colour: a window that shows only its drawn pixels takes no clicks through a hole.
cv::Mat render_mini_bar_frame(const MiniBarFrame& frame, const cv::Mat* logo, bool lens_hole = true);
// RGBA onto the key colour (1, 1, 1) as RGB for a window that shows a pixel fully or not at all: alpha from 128
// keeps the pixel's straight colour, less becomes the key. Blending towards the key would darken every edge.
cv::Mat flatten_onto_key(const cv::Mat& rgba);
// RGBA as the premultiplied B, G, R, A pixels a 32-bit window shows: each colour (c * a + 127) / 255.
cv::Mat premultiplied_bgra(const cv::Mat& rgba);

}  // namespace qv
