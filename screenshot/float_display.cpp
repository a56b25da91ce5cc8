#include "screenshot/float_display.h"

#include <algorithm>
#include <cmath>

#include "hover/int_math.h"

namespace qv {

// Steps are factors, 1.0 to 1.1 to 1.21; a delta of 0 counts as a step out.
void FloatDisplay::zoom_step(int delta) {
  zoom_level = delta > 0 ? std::min(zoom_level * 1.1, kMaxZoom) : std::max(zoom_level / 1.1, kMinZoom);
}

void FloatDisplay::alpha_step(int delta) {
  float_alpha = delta > 0 ? std::min(float_alpha + 0.1, kMaxAlpha) : std::max(float_alpha - 0.1, kMinAlpha);
}

void FloatDisplay::begin_click_through() {
  penetrate_mode = true;
  float_alpha = std::min(float_alpha, 0.5);
}

void FloatDisplay::end_click_through() {
  penetrate_mode = false;
  if (float_alpha >= 0.5) float_alpha = 1.0;
}

bool FloatDisplay::cycle_view() {
  const bool has_ocr = !ocr_overlay_results.empty();
  const bool has_trans = !translate_results.empty();
  if (!has_ocr && !has_trans) return false;
  // Tested first, so when both overlays are on, the next view is the translation alone.
  if (recognition_shown()) {
    show_ocr_overlay = false;
    show_translated = has_trans;
  } else if (translation_shown()) {
    show_translated = false;
    show_ocr_overlay = false;
  } else if (has_ocr) {
    show_ocr_overlay = true;
    show_translated = false;
  } else {
    show_translated = true;
  }
  return true;
}

void FloatDisplay::add_translation(unsigned run, OverlayText result) {
  if (run != translation_run) {
    translate_results.clear();
    translation_run = run;
    show_translated = true;  // a cycle may have hidden the overlay: the new run's results must be seen
  }
  translate_results.push_back(std::move(result));
}

CanvasBox drawn_part(int nw, int nh, int at_x, int at_y, int screen_w, int screen_h, long cap) {
  if (static_cast<long>(nw) * nh <= cap) return {0, 0, nw, nh};
  CanvasBox view{std::max(0, -at_x), std::max(0, -at_y), std::min(nw, screen_w - at_x), std::min(nh, screen_h - at_y)};
  if (view.right <= view.left || view.bottom <= view.top) return {};
  const long w = view.right - view.left;
  // A view of 4000 × 3000 exceeds the cap of 8,000,000, so it keeps 8,000,000 / 4000 = 2000 rows
  // from its top; at least one row is kept.
  if (w * (view.bottom - view.top) > cap) view.bottom = view.top + static_cast<int>(std::max(1L, cap / w));
  return view;
}

int alpha_byte(double alpha) { return std::clamp(static_cast<int>(alpha * 255), 1, 255); }

int zoomed(int length, double zoom) { return static_cast<int>(length * zoom); }

int zoomed_font(int font_size, double zoom) { return std::max(4, static_cast<int>(font_size * zoom)); }

// Edges rounded outwards and, at a zoom, one pixel more: the resampling filter spreads the source text's edge
// pixels onto their neighbours, and a box cut to the text's own edges lets descenders show past it.
CanvasBox translation_box(const OverlayText& t, double zoom) {
  const int spread = zoom == 1.0 ? 0 : 1;
  auto down = [&](int v) { return static_cast<int>(std::floor(v * zoom + 1e-9)) - spread; };
  auto up = [&](int v) { return static_cast<int>(std::ceil(v * zoom - 1e-9)) + spread; };
  return {down(t.left), down(t.top), up(t.left + t.width), up(t.top + t.height)};
}

std::optional<CanvasBox> recognition_box(const OverlayText& t, double zoom, int drawn_w, int drawn_h) {
  const CanvasBox b = translation_box(t, zoom);
  const CanvasBox c{std::max(0, b.left), std::max(0, b.top), std::min(drawn_w, b.right), std::min(drawn_h, b.bottom)};
  if (c.right <= c.left || c.bottom <= c.top) return std::nullopt;
  return c;
}

int centred_text_top(const CanvasBox& box, int text_h) {
  // A text 15 high in a box 10 high starts 3 above the box, since −5 / 2 is rounded down.
  return box.top + floor_div((box.bottom - box.top) - text_h, 2);
}

}  // namespace qv
