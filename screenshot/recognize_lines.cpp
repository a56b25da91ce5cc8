/*
 * Turns raw OCR output into text lines and overlay entries, and puts back spaces that recognition
 * lost. standalone_items filters and sorts the engine's items; merge_ocr_lines then joins
 * neighbours of similar height into lines, and refine_line_words splits run-together English words
 * in each. That splitting first cuts at camel-case borders, then cuts function words off the
 * parts, with a suffix list guarding ordinary word endings. Text is decoded to code points for
 * these steps, so indices and lengths count characters.
 */
#include "screenshot/recognize_lines.h"

#include <algorithm>

#include "common/utf8.h"
#include "hover/line_filter.h"
#include "recognition/unicode_text.h"
#include "recognition/word_tables.h"

namespace qv {
namespace {

bool has_cjk(const std::u32string& s) { return std::any_of(s.begin(), s.end(), utf8::is_cjk); }

// Changes ASCII letters alone and keeps the length, so an index found in the lowered text is valid
// in the original.
std::u32string lower(std::u32string s) {
  for (char32_t& c : s)
    if (is_ascii_upper(c)) c = c - U'A' + U'a';
  return s;
}

// The word's camel-case parts: cut wherever a lower-case ASCII letter meets an upper-case one.
std::vector<std::u32string> camel_parts(const std::u32string& word) {
  std::vector<std::u32string> parts(1);
  for (size_t i = 0; i < word.size(); ++i) {
    if (i > 0 && is_ascii_lower(word[i - 1]) && is_ascii_upper(word[i])) parts.emplace_back();
    parts.back() += word[i];
  }
  return parts;
}

// True when the text ends in a listed suffix that reaches into the found word. In "Section" the
// "on" ends at 7 and "tion" starts at 3, so the word stays whole.
bool protected_at(const std::u32string& lower_t, size_t occurrence_end, const std::vector<std::u32string>& suffixes) {
  return std::any_of(suffixes.begin(), suffixes.end(), [&](const std::u32string& sfx) {
    return lower_t.size() >= sfx.size() && lower_t.ends_with(sfx) && lower_t.size() - sfx.size() < occurrence_end;
  });
}

// The first qualifying split of one piece, or none.
std::vector<std::u32string> split_once(const std::u32string& t, const std::vector<std::u32string>& words,
                                       const std::vector<std::u32string>& suffixes) {
  const std::u32string lt = lower(t);
  for (const std::u32string& w : words) {
    // An empty word would be found at the same place forever, so it is skipped. The length test
    // drops words that cannot have four characters in front of them.
    if (w.empty() || w.size() + 3 >= t.size()) continue;
    // Searches from right to left. The condition also keeps end - w.size() from wrapping below
    // zero.
    for (size_t end = t.size(); end >= w.size();) {
      const size_t i = lt.rfind(w, end - w.size());
      if (i == std::u32string::npos) break;
      const size_t stop = i + w.size();
      // A cut needs four characters before the word, a lower-case letter right in front, and the
      // end or a capital right after. "Listof" passes with "of" at index 4.
      const bool ok = i >= 4 && is_ascii_lower(t[i - 1]) && (stop == t.size() || is_ascii_upper(t[stop])) &&
                      !protected_at(lt, stop, suffixes);
      if (ok) {
        std::vector<std::u32string> pieces{t.substr(0, i), t.substr(i, w.size())};
        if (stop < t.size()) pieces.push_back(t.substr(stop));
        return pieces;
      }
      // The next match must end where this one began, so end shrinks each time and the loop
      // finishes.
      end = i;
    }
  }
  return {};
}

bool splittable(const std::u32string& t) { return t.size() >= 6 && is_ascii_upper(t[0]); }

std::vector<std::u32string> decoded(const std::vector<std::string>& texts) {
  std::vector<std::u32string> out;
  for (const auto& t : texts) out.push_back(utf8::decode(t));
  return out;
}

}  // namespace

const std::vector<std::string>& _FUNC_WORDS() {
  static const std::vector<std::string> words{
      "a",   "an",  "as",  "at",  "be",  "by",  "do",  "in",  "is",   "of",   "on",   "or",   "to",   "and",  "are",
      "but", "did", "for", "had", "has", "not", "the", "was", "been", "does", "from", "have", "were", "with", "being"};
  return words;
}

// Lower case, as they are compared with lowered text. Without "son", "Person" would be cut into
// "Pers" and "on".
const std::vector<std::string>& _PROTECTED_SUFFIXES() {
  static const std::vector<std::string> suffixes{
      "age",  "ced",  "ces",  "con",  "ded",  "des",  "don",  "ege",  "ful",  "gon",  "ial",  "ies",  "ive",
      "ked",  "oge",  "ous",  "ron",  "sed",  "ses",  "son",  "ted",  "tes",  "ual",  "able", "ance", "ding",
      "ence", "ible", "less", "ment", "ming", "ness", "ning", "ping", "ring", "sing", "sion", "ting", "tion"};
  return suffixes;
}

std::vector<OcrLine> standalone_items(const platform::OcrOutput& output) {
  std::vector<OcrLine> items;
  for (const auto& item : output.items) {
    // The corners 0 to 3 are read below, so a box with any other number of points is skipped.
    if (item.box.size() != 4) continue;
    const std::string text = trim_text(item.text);
    // Written as a negated comparison so that a NaN confidence is dropped as well.
    if (text.empty() || !(item.confidence >= 0.3)) continue;
    // Taking the extremes of all four corners gives an upright box for tilted text too, whatever
    // the order of the corners.
    auto [min_x, max_x] = std::minmax({item.box[0].x, item.box[1].x, item.box[2].x, item.box[3].x});
    auto [min_y, max_y] = std::minmax({item.box[0].y, item.box[1].y, item.box[2].y, item.box[3].y});
    items.push_back({text, int(min_x), int(min_y), int(max_x), int(max_y)});
  }
  std::stable_sort(items.begin(), items.end(), [](const OcrLine& a, const OcrLine& b) {
    return std::pair(a.top, a.left) < std::pair(b.top, b.left);
  });
  return items;
}

std::vector<std::string> merge_ocr_lines(const std::vector<OcrLine>& items) {
  double total = 0;
  int counted = 0;
  for (const auto& it : items) {
    if (it.bottom > it.top) {
      total += it.bottom - it.top;
      ++counted;
    }
  }
  // Half the mean height: items 20 and 24 high give 11. Without a usable height it is 10.
  const double threshold = (counted ? total / counted : 20.0) / 2;
  std::vector<std::string> lines;
  auto close = [&](std::vector<OcrLine>& group) {
    // Within a line reading order is left to right, which the incoming order by top does not
    // guarantee.
    std::stable_sort(group.begin(), group.end(), [](const OcrLine& a, const OcrLine& b) { return a.left < b.left; });
    std::string line;
    for (const auto& it : group) {
      const std::string text = trim_text(it.text);
      if (!text.empty()) line += (line.empty() ? "" : " ") + text;
    }
    if (!line.empty()) lines.push_back(line);
    group.clear();
  };
  std::vector<OcrLine> group;
  for (const auto& it : items) {
    // Compares with the previous item, not the first of the line, so a slightly slanted line holds
    // together: at a threshold of 10, tops 0, 8 and 16 form one line.
    if (!group.empty() && std::abs(it.top - group.back().top) > threshold) close(group);
    group.push_back(it);
  }
  close(group);
  return lines;
}

std::vector<std::string> _split_func_words(const std::string& token, const std::vector<std::string>& func_words,
                                           const std::vector<std::string>& protected_suffixes) {
  const std::u32string t = utf8::decode(token);
  if (!splittable(t)) return {token};
  std::vector<std::u32string> words = decoded(func_words);
  // Longer words go first, so "Waitfor" becomes "Wait" and "for" before "or" could cut it into
  // "Waitf" and "or".
  std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  const std::vector<std::u32string> suffixes = decoded(protected_suffixes);
  std::vector<std::u32string> pieces{t};
  // Repeats until a round splits nothing. "Changeofthe" first gives "Changeof" and "the", then
  // "Change", "of" and "the". Pieces get shorter with each split, so this ends.
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<std::u32string> next;
    for (const auto& p : pieces) {
      std::vector<std::u32string> split =
          splittable(p) ? split_once(p, words, suffixes) : std::vector<std::u32string>{};
      if (split.empty()) {
        next.push_back(p);
      } else {
        next.insert(next.end(), split.begin(), split.end());
        changed = true;
      }
    }
    pieces = std::move(next);
  }
  std::vector<std::string> out;
  for (const auto& p : pieces) out.push_back(utf8::encode(p));
  return out;
}

// Gives the line back unchanged unless there is enough evidence of lost spaces. "ListofItems" is
// cut at the capital, then "of" is split off, giving "List of Items".
std::string refine_line_words(const std::string& line) {
  if (has_cjk(utf8::decode(line))) return line;
  const std::vector<std::string> raw = split_words(line);
  std::vector<std::string> expanded;
  bool split_occurred = false;
  for (const std::string& word : raw) {
    const std::vector<std::u32string> parts = camel_parts(utf8::decode(word));
    // A word without camel-case borders is suspected when it is the whole line and longer than 15
    // characters; other words skip the function-word split.
    const bool concatenated = parts.size() > 1 || (raw.size() == 1 && utf8::length(word) > 15);
    for (const auto& part : parts) {
      const std::string p = utf8::encode(part);
      if (!concatenated) {
        expanded.push_back(p);
        continue;
      }
      const auto pieces = _split_func_words(p, _FUNC_WORDS(), _PROTECTED_SUFFIXES());
      split_occurred = split_occurred || pieces.size() > 1;
      expanded.insert(expanded.end(), pieces.begin(), pieces.end());
    }
  }
  bool spaced = split_occurred;
  // Camel-case cuts alone count from three words on: "OpenFile" stays as it is, while
  // "FileEditView" grows from one word to three and gets its spaces.
  if (!spaced && expanded.size() > 2) {
    const auto& menu = menu_words();
    const auto menu_count = std::count_if(expanded.begin(), expanded.end(), [&](const std::string& w) {
      return menu.count(utf8::ascii_lower(trim_text(w))) != 0;
    });
    spaced = menu_count > 0.6 * double(expanded.size()) || expanded.size() >= 2 * raw.size();
  }
  if (!spaced) return line;
  std::string out;
  for (const auto& w : expanded) out += (out.empty() ? "" : " ") + w;
  return out;
}

bool is_chinese_text(const std::vector<std::string>& lines) {
  std::u32string all;
  for (const auto& l : lines) all += utf8::decode(l);
  if (all.empty()) return false;
  const auto cjk = std::count_if(all.begin(), all.end(), utf8::is_cjk);
  // More than 30 % is enough: 4 CJK characters of 10 count as Chinese, 3 of 10 do not. Spaces
  // inside the lines count towards the total.
  return cjk > 0.3 * double(all.size());
}

std::vector<OverlayText> overlay_entries(const std::vector<OcrLine>& items) {
  std::vector<OverlayText> entries;
  for (const auto& it : items) {
    const std::string text = trim_text(it.text);
    // Items without a positive width and height are left out, as there is no box to fit a font to.
    if (text.empty() || it.right <= it.left || it.bottom <= it.top) continue;
    // The font size stays 0 here; recognition_overlay sets it once all entries have been measured.
    entries.push_back({text, it.left, it.top, it.right - it.left, it.bottom - it.top, 0});
  }
  return entries;
}

}  // namespace qv
