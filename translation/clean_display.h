#pragma once
// The display form of a translation: Chinese text, CJK punctuation, digits and a few symbols stay; Latin words
// stay only where the source wrote them as upper-case abbreviations of at most four letters.
#include <string>
#include <string_view>

namespace qv {

std::string _clean_display(std::string_view text);

}  // namespace qv
