#pragma once
// Font sizes for texts drawn over a float. Sizes are toolkit points; a text measured at s pixels per em is drawn
// as s × (ppi / 72) screen pixels, so boxes are compared after dividing by that factor.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_measure.h"

namespace qv {

// The text's box at a pixel size; none when it cannot be measured.
using MeasureFn = std::function<std::optional<platform::TextBox>(const std::string& text, int size)>;

// A translation in a line's box of box_w × box_h region pixels: the start size, shrunk in proportion when the text
// is too wide or tall (not below 6), then one point less (not below 4) when it still overflows by more than 1 px.
int fit_translation_font(const MeasureFn& measure, const std::string& text, int box_w, int box_h, int start_size,
                         double ppi);

// A recognised text over its box: the largest size in 4..48 found by 14 bisection steps whose drawn width stays
// within box_w + 2; a failed measurement counts as too wide.
int search_overlay_font(const MeasureFn& measure, const std::string& text, int box_w, double ppi);

// The upper middle of the sizes; 10 without any.
int median_font_size(std::vector<int> sizes);

// The face overlay texts are fitted and drawn with: "Microsoft YaHei" with Chinese coverage as fontconfig resolves
// it, once per run. Tk would resolve the bare name to another face (one without Chinese), whose texts then run
// past the boxes they were fitted to. None without fonts.
const std::optional<platform::FontFace>& overlay_face();
// The toolkit family of that face; "Microsoft YaHei" when there is none.
const std::string& overlay_font_family();

// Measurement with the overlay face; every measurement fails when no font is installed.
MeasureFn cjk_font_measure();

}  // namespace qv
