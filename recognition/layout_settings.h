#pragma once
// The settings of the layout analysis, read once per call so that one call sees one consistent set.
#include "settings/config.h"

namespace qv {

struct LayoutSettings {
  double line_group_ratio;
  bool enable_menu_words;
  double jump_threshold;
  double safety_floor_ratio;
  double word_width_ratio;
  double char_width_ratio;
  double uniform_gap_ratio;
  int uniform_min_px;
  double sparse_gap_ratio;
  bool enable_ellipsis_check;
  bool enable_function_words;
  double avg_word_len_max;
  double length_ratio_max;
  double two_word_width_ratio;
  double space_ratio_menu;
  double space_ratio_label;
  double space_ratio_normal;
};

// The current values; space ratios below 0 (a hand-edited file) count as 0, so a word box never gets a zero or
// negative character width.
LayoutSettings read_layout_settings(const Config& config);

}  // namespace qv
