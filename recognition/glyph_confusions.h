#pragma once
// Mending of the letter shapes the OCR engine confuses in small text ("rn" read as "m": "Leam" for "Learn").
#include <string>
#include <string_view>

#include "recognition/english_words.h"

namespace qv {

// Each space-separated word of `text` that is not in `words`, but becomes exactly one listed word by one swap of
// confusable letters (m and rn, w and vv, d and cl), is replaced by it; the case of its first letter is kept.
// Words with digits or inner capitals ("python3", "JavaScript") are names, not misreadings, and stay as they are.
std::string correct_glyph_confusions(std::string_view text, const WordList& words);
std::string correct_glyph_confusions(std::string_view text);

}  // namespace qv
