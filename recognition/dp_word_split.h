#pragma once
// Division of a run of lower-case letters into listed words, for text whose spaces the engine lost.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The words that cover `text` completely, the shortest possible first word at every step
// ("another" gives a, not, her); empty when no complete division exists.
std::vector<std::string> dp_word_split(std::string_view text);

}  // namespace qv
