/*
 * Picks font sizes by measuring a text at trial sizes against a box, and supplies the measurement
 * and the font face behind it. The two fitting functions take the measurement as a parameter;
 * cjk_font_measure builds one from overlay_face. The face is looked up once and also gives the
 * family name, so measuring and naming rest on the same font.
 */
#include "screenshot/font_fitting.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qv {

int fit_translation_font(const MeasureFn& measure, const std::string& text, int box_w, int box_h, int start_size,
                         double ppi) {
  const double r = ppi / 72.0;
  int s = start_size;
  if (const auto m = measure(text, s)) {
    const double tw = m->width(), th = m->height();
    // At 96 ppi r is 4/3, so a box 104 wide leaves 100 / r = 75; a text measured 150 wide at size
    // 20 gets scale 0.5 and size 10, if its height fits.
    const double max_w = (box_w - 4) / r, max_h = (box_h - 2) / r;
    if (max_w > 0 && max_h > 0 && (tw > max_w || th > max_h)) {
      const double scale = std::min(tw ? max_w / tw : 1.0, th ? max_h / th : 1.0);
      s = std::max(6, static_cast<int>(s * scale));
    }
  }
  // Measured again, since the floor of 6 can leave the text too large for a small box.
  if (const auto m = measure(text, s); m && (m->width() * r > box_w + 1 || m->height() * r > box_h + 1))
    s = std::max(4, s - 1);
  return s;
}

int search_overlay_font(const MeasureFn& measure, const std::string& text, int box_w, double ppi) {
  const double r = ppi / 72.0;
  double lo = 4, hi = 48;
  // Stays 4 when no tried size fits, even if 4 itself is too wide.
  int best = 4;
  for (int step = 0; step < 14; ++step) {
    // Relies on width growing with size. The first try is 26, and 14 halvings shrink the range of
    // 44 below 0.01, finer than the whole sizes tried.
    const double mid = (lo + hi) / 2;
    const int s = std::max(4, static_cast<int>(std::nearbyint(mid)));
    const auto m = measure(text, s);
    if (m && m->width() * r <= box_w + 2) {
      best = s;
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return best;
}

int median_font_size(std::vector<int> sizes) {
  if (sizes.empty()) return 10;
  std::sort(sizes.begin(), sizes.end());
  // {10, 12, 14, 20} gives index 2, so 14.
  return sizes[sizes.size() / 2];
}

const std::optional<platform::FontFace>& overlay_face() {
  static const std::optional<platform::FontFace> face = platform::find_font("Microsoft YaHei:lang=zh-cn");
  return face;
}

const std::string& overlay_font_family() {
  static const std::string family =
      overlay_face() && !overlay_face()->family.empty() ? overlay_face()->family : "Microsoft YaHei";
  return family;
}

MeasureFn cjk_font_measure() {
  const auto& face = overlay_face();
  if (!face) return [](const std::string&, int) { return std::optional<platform::TextBox>(); };
  std::shared_ptr<platform::TextMeasure> measure;
  try {
    measure = std::make_shared<platform::TextMeasure>(*face);
  } catch (const std::exception&) {
    return [](const std::string&, int) { return std::optional<platform::TextBox>(); };
  }
  // std::function needs a copyable callable, so its copies share one measurer.
  return [measure](const std::string& text, int size) { return measure->bbox(text, size); };
}

}  // namespace qv
