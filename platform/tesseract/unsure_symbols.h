#pragma once
// Words of a Chinese line that the engine could not read.
#include <vector>

#include "platform/tesseract/word_runs.h"

namespace qv::platform {

// In a line holding ideographs, a word of digits and symbols alone (no letter, no ideograph) read with a confidence
// under 0.3 is an ideograph the engine could not make out ("替换" at 10 px comes back as "#4%"): it is left out
// rather than sent as text, and its box goes to the next word (the one before at the line's end), so the line's
// runs and gaps stay as the screen has them. Lines without ideographs keep every word: there a low digit is still a
// number.
void drop_unsure_symbols(std::vector<LineWord>& words);

}  // namespace qv::platform
