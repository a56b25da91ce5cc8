/*
 * Pure calculations for the selection overlay: they order and measure a dragged box, place and
 * shorten labels, and cut or darken the frozen picture. Nothing here keeps state, and the image
 * functions return new pixels, so the source stays usable for the next crop.
 */
#include "screenshot/selection_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <opencv2/core.hpp>

#include "common/utf8.h"
#include "hover/line_filter.h"

namespace qv {

SelectionBox order_corners(Point press, Point pointer) {
  return {std::min(press.x, pointer.x), std::min(press.y, pointer.y), std::max(press.x, pointer.x),
          std::max(press.y, pointer.y)};
}

bool drag_started(Point press, Point pointer) {
  return std::abs(pointer.x - press.x) >= kDragStartPx || std::abs(pointer.y - press.y) >= kDragStartPx;
}

bool region_usable(const SelectionBox& box) { return box.width() >= 10 && box.height() >= 10; }
bool window_usable(const WindowHit& hit) { return hit.width() > 10 && hit.height() > 10; }
bool shows_drag_crop(const SelectionBox& box) { return box.width() > 2 && box.height() > 2; }
bool shows_drag_label(const SelectionBox& box) { return box.width() > 30 && box.height() > 20; }

std::string selection_size_label(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string selection_hint(bool range_mark) {
  return range_mark ? "框选标记范围  |  单击选中窗口  |  Esc 取消" : "单击选中窗口  |  拖拽框选区域  |  Esc 取消";
}

TitlePlacement title_placement(const WindowHit& hit, int screen_h) {
  const int x = hit.left + hit.width() / 2;
  // With a screen height of 1080, a bottom edge at 1049 puts the title below at 1065; at 1050 it
  // moves above the window.
  if (hit.bottom + 30 < screen_h) return {x, hit.bottom + 16, "n"};
  return {x, hit.top - 16, "s"};
}

std::string shorten_title(std::string_view title) {
  const std::u32string s = utf8::decode(trim_text(title));
  if (s.size() <= 60) return utf8::encode(s);
  return utf8::encode(std::u32string_view(s).substr(0, 57)) + "...";
}

Image crop_frozen(const Image& screen, const Rect& rect) {
  cv::Mat out(std::max(rect.height, 0), std::max(rect.width, 0), CV_8UC3, cv::Scalar(0, 0, 0));
  const cv::Rect wanted(rect.left, rect.top, rect.width, rect.height);
  const cv::Rect inside = wanted & cv::Rect(0, 0, screen.width(), screen.height());
  // The result keeps the requested size, and the visible part lands at its offset: for left -10
  // and width 50, screen columns 0 to 39 go to columns 10 to 49.
  if (!inside.empty()) screen.mat()(inside).copyTo(out(inside - wanted.tl()));
  return Image(std::move(out));
}

Image dim_image(const Image& rgb) {
  cv::Mat out;
  // Halving with a right shift rounds down, as the dimmed overlay needs.
  cv::bitwise_and(rgb.mat(), cv::Scalar::all(0xFE), out);
  // OpenCV rounds when dividing, so the cleared low bit matters: 255 becomes 254, then 127, where
  // 127.5 would give 128.
  out /= 2;
  return Image(std::move(out));
}

}  // namespace qv
