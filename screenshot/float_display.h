#pragma once
// What a float shows and how: zoom, opacity, click-through, which overlay is on, the results, and where each
// overlay text lands on the canvas at the float's zoom.
#include <optional>
#include <vector>

#include "screenshot/overlay_text.h"

namespace qv {

class FloatDisplay {
 public:
  static constexpr double kMinZoom = 0.3;
  static constexpr double kMaxZoom = 5.0;
  static constexpr double kMinAlpha = 0.05;
  static constexpr double kMaxAlpha = 1.0;

  double zoom_level = 1.0;
  double float_alpha = 1.0;
  bool penetrate_mode = false;
  bool show_translated = true;
  bool show_ocr_overlay = false;
  std::vector<OverlayText> translate_results;
  std::vector<OverlayText> ocr_overlay_results;
  unsigned translation_run = 0;  // the translate action whose results are shown

  // A result of translate action `run` (numbered from 1): the first result of a new action replaces the results
  // of the earlier one, so translating again never lists a line twice, and shows the translation overlay.
  void add_translation(unsigned run, OverlayText result);

  // One wheel step: `delta` > 0 is away from the user (zoom in, more opaque).
  void zoom_step(int delta);
  void alpha_step(int delta);
  // Click-through on caps the opacity at 0.5; off restores full opacity from 0.5 or more.
  void begin_click_through();
  void end_click_through();
  // The display cycle: recognition, translation, plain image. False when there are no results at all.
  bool cycle_view();
  bool translation_shown() const { return show_translated && !translate_results.empty(); }
  bool recognition_shown() const { return show_ocr_overlay && !ocr_overlay_results.empty(); }
  bool overlay_shown() const { return translation_shown() || recognition_shown(); }
};

// The opacity as a window-system alpha byte: truncated, within 1..255.
int alpha_byte(double alpha);

// A box on the canvas, right and bottom exclusive.
struct CanvasBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const CanvasBox&) const = default;
};

// A float's image larger than this is drawn only where the screen shows it: each drawn pixel costs about 20 bytes
// in pixel and photo copies, so a region zoomed five times would otherwise hold hundreds of megabytes.
constexpr long kMaxDrawnPixels = 8'000'000;

// The part of the zoomed image (nw × nh, its window's corner at `at`) that is drawn, in canvas pixels: all of it
// up to `cap` pixels, else the part the screen shows, cut to the cap; empty when none of it is on the screen.
CanvasBox drawn_part(int nw, int nh, int at_x, int at_y, int screen_w, int screen_h, long cap = kMaxDrawnPixels);

// Drawn size of an unzoomed length (truncated).
int zoomed(int length, double zoom);
// Font size in points at a zoom, never below 4.
int zoomed_font(int font_size, double zoom);
// A translation box at the zoom, unclipped: it covers every canvas pixel the source text shows on.
CanvasBox translation_box(const OverlayText& t, double zoom);
// A recognition box at the zoom clipped to the drawn image; none when nothing of it is left.
std::optional<CanvasBox> recognition_box(const OverlayText& t, double zoom, int drawn_w, int drawn_h);
// Top of a text of height `text_h` centred in a box (rounded down, also for texts taller than the box).
int centred_text_top(const CanvasBox& box, int text_h);

}  // namespace qv
