/*
 * Passes RGB pixels to Tk photo images and reads screen density and canvas boxes back from Tk's
 * text replies.
 */
#include "screenshot/photo_image.h"

#include <cstdio>
#include <cstdlib>

namespace qv {

bool put_rgb_photo(tk::Interp& tk, const std::string& name, const Image& rgb) {
  if (rgb.empty() || rgb.mat().type() != CV_8UC3) return false;
  // A view into a larger image has gaps between its rows; the clone packs them, and m keeps the
  // pixels alive during the call.
  const cv::Mat m = rgb.mat().isContinuous() ? rgb.mat() : rgb.mat().clone();
  // Red, green and blue offsets; the fourth repeats red because there is no alpha byte.
  const int offsets[4] = {0, 1, 2, 0};
  return tk.put_photo(name, m.data, m.cols, m.rows, static_cast<int>(m.step), 3, offsets);
}

double screen_ppi(tk::Interp& tk) {
  const auto r = tk.eval({"winfo", "fpixels", ".", "1i"});
  const double v = r.ok ? std::atof(r.value.c_str()) : 0.0;
  return v > 0 ? v : 96.0;
}

std::optional<std::array<int, 4>> canvas_bbox(tk::Interp& tk, const std::string& canvas, const std::string& item) {
  const auto r = tk.eval({canvas, "bbox", item});
  std::array<int, 4> b{};
  if (!r.ok || std::sscanf(r.value.c_str(), "%d %d %d %d", &b[0], &b[1], &b[2], &b[3]) != 4) return std::nullopt;
  return b;
}

}  // namespace qv
