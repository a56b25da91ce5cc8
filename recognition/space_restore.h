#pragma once
// Restoration of the spaces that the OCR engine drops between words.
#include <string>
#include <string_view>

namespace qv {

// Inserts spaces at case and digit boundaries ("camelCase", "HTMLFile", "abc123"; names such as "PDFs" and "IPv4"
// stay whole) and, in a text without any space whose glyphs are wide enough to be real words, between dictionary
// words ("Helloworld"). `box_width` is the text's box width in pixels; 0 when unknown, which disables the
// dictionary split.
std::string restore_ocr_spaces(std::string_view text, int box_width = 0);

}  // namespace qv
