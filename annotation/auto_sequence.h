#pragma once
// Numbered call-outs: circled labels, and the next number found from the texts already placed.
#include <string>
#include <string_view>
#include <vector>

#include "annotation/annotation_item.h"

namespace qv {

// ① .. ⑳, then ㉑ .. ㉟ and ㊱ .. ㊿; larger numbers as decimal digits.
std::string _seq_to_circled(int n);
// The value of a circled number we write (1..50); 0 for any other character.
int circled_value(char32_t c);
// One more than the largest number that a text item's first circled-number character shows; 1 when none.
// Typed texts count too; gaps are not filled.
int _get_next_auto_seq(const std::vector<AnnotationItem>& items);

}  // namespace qv
