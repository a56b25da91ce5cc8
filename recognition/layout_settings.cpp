/*
 * Copies the layout keys of the configuration into one plain struct, which the OCR step and the
 * gap analysis take by reference instead of asking the configuration again. Apart from the clamped
 * space ratios, values pass through as read, so code using them cannot assume a range.
 */
#include "recognition/layout_settings.h"

#include <algorithm>

namespace qv {

LayoutSettings read_layout_settings(const Config& config) {
  // Designated initialisers must follow the declaration order of the struct, and a field left out
  // here would silently become zero or false.
  return LayoutSettings{
      .line_group_ratio = config.get(cfg::LINE_GROUP_RATIO),
      .enable_menu_words = config.get(cfg::ENABLE_MENU_WORDS),
      .jump_threshold = config.get(cfg::JUMP_THRESHOLD),
      .safety_floor_ratio = config.get(cfg::SAFETY_FLOOR_RATIO),
      .word_width_ratio = config.get(cfg::WORD_WIDTH_RATIO),
      .char_width_ratio = config.get(cfg::CHAR_WIDTH_RATIO),
      .uniform_gap_ratio = config.get(cfg::UNIFORM_GAP_RATIO),
      .uniform_min_px = config.get(cfg::UNIFORM_MIN_PX),
      .sparse_gap_ratio = config.get(cfg::SPARSE_GAP_RATIO),
      .enable_ellipsis_check = config.get(cfg::ENABLE_ELLIPSIS_CHECK),
      .enable_function_words = config.get(cfg::ENABLE_FUNCTION_WORDS),
      .avg_word_len_max = config.get(cfg::AVG_WORD_LEN_MAX),
      .length_ratio_max = config.get(cfg::LENGTH_RATIO_MAX),
      .two_word_width_ratio = config.get(cfg::TWO_WORD_WIDTH_RATIO),
      .space_ratio_menu = std::max(0.0, config.get(cfg::SPACE_RATIO_MENU)),
      .space_ratio_label = std::max(0.0, config.get(cfg::SPACE_RATIO_LABEL)),
      .space_ratio_normal = std::max(0.0, config.get(cfg::SPACE_RATIO_NORMAL)),
  };
}

}  // namespace qv
