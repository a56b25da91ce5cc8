#pragma once
// Words of a Chinese line that the engine is least sure of: read a second time, or left out.
#include <vector>

#include "platform/tesseract/word_runs.h"

namespace qv::platform {

// A line holding ideographs with a word read at a confidence under 0.3: small ideographs the engine could not
// make out, which a second reading of the line may read.
bool needs_second_reading(const std::vector<LineWord>& line);

// `line` with each unsure word (confidence under 0.3) replaced by the words of `second`, the same line read again
// in the same coordinates, that lie within its box and in no sure word's, when they are ideographs and surer than
// it. The first word taking its place keeps its spacing.
std::vector<LineWord> take_second_reading(const std::vector<LineWord>& line, const std::vector<LineWord>& second);

// In a line holding ideographs, an unsure word of digits and symbols alone (no letter, no ideograph) is an
// ideograph the engine could not make out ("替换" at 10 px comes back as "#4%"): it is left out rather than sent as
// text, and its box goes to the next word (the one before at the line's end), so the line's runs and gaps stay as
// the screen has them. Lines without ideographs keep every word: there a low digit is still a number.
void drop_unsure_symbols(std::vector<LineWord>& words);

}  // namespace qv::platform
