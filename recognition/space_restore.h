#pragma once
// Restoration of the spaces that the OCR engine drops between words.
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// In a text without any space, which may have lost them all: inserts spaces at case and digit boundaries
// ("camelCase", "HTMLFile", "abc123"; names such as "PDFs" and "IPv4" stay whole) and, when its glyphs are wide
// enough to be real words, between dictionary words ("Helloworld"). A real English word stays whole ("Database",
// "JavaScript"), and so does a run whose division would leave a piece shorter than three letters. A text with
// spaces is returned unchanged. `box_width` is the text's box width in pixels; 0 when unknown, which disables the
// dictionary split.
std::string restore_ocr_spaces(std::string_view text, int box_width = 0);

// Divides a word of `text` at the engine's layout gaps inside it (`gaps`: byte offsets into `text`, as the engine
// reports them) when the word is not an English word itself, is written in small letters (a capital may start it)
// and every piece between its gaps is a listed word: "Waitforthe" with gaps before "for" and "the" is
// "Wait for the". Real words ("Open"), names and code ("JavaScript", "python3") and any word with a piece that is no
// word stay as they are. Offsets outside the text, or outside a word's letters, are left out.
std::string restore_layout_spaces(std::string_view text, const std::vector<size_t>& gaps);

}  // namespace qv
