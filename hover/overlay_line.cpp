/*
 * Turns recognised lines into display records, pairs translations with their line indices, and
 * reduces shown lines to a comparable signature. interaction_lines builds its records through
 * result_line, so both display paths share one trimming and one truncation test.
 */
#include "hover/overlay_line.h"

#include "hover/line_filter.h"

namespace qv {

OverlayLine result_line(const LineBox& line, std::string display, int extend_left, int capture_width) {
  return {trim_text(line.text), std::move(display), line.left, line.top, line.right, line.bottom,
          is_truncated(line.left, line.right, extend_left, capture_width)};
}

bool is_truncated(int left, int right, int extend_left, int capture_width) {
  // With extend_left 100 and capture_width 300, a line counts as truncated when left <= 105 or
  // right >= 395.
  return left <= extend_left + 5 || right >= extend_left + capture_width - 5;
}

std::vector<OverlayLine> interaction_lines(const std::vector<LineBox>& lines, int extend_left, int capture_width) {
  std::vector<OverlayLine> out;
  for (const auto& line : lines) out.push_back(result_line(line, trim_text(line.text), extend_left, capture_width));
  return out;
}

std::vector<LineTranslation> cleaned_translations(const std::vector<std::string>& translations, size_t line_count,
                                                  const CleanFn& clean, const StopFn& stop) {
  std::vector<LineTranslation> out;
  for (size_t i = 0; i < line_count; ++i) {
    if (stop && stop()) break;
    if (i >= translations.size() || trim_text(translations[i]).empty()) continue;
    std::string cleaned = clean(translations[i]);
    if (!cleaned.empty()) out.push_back({i, std::move(cleaned)});
  }
  return out;
}

ContentSignature content_signature(const std::vector<OverlayLine>& lines, int screen_left, int screen_top) {
  ContentSignature sig{screen_left, screen_top, {}};
  // Source text and the truncated flag stay out, so lines differing only in those compare equal.
  for (const auto& line : lines) sig.entries.push_back({line.display_text, line.left, line.top, line.right, line.bottom});
  return sig;
}

}  // namespace qv
