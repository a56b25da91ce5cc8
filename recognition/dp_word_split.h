#pragma once
// Division of a run of lower-case letters into listed words, for text whose spaces the engine lost.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The complete division of `text` into listed words with the fewest words, the shorter first word deciding
// between equally short divisions ("saveas" gives save, as; a listed word stays whole); empty when no complete
// division exists.
std::vector<std::string> dp_word_split(std::string_view text);

}  // namespace qv
