/*
 * Works on decoded code points, in an order that matters. Abbreviations are collected from the
 * untouched input, unwanted characters are filtered out, and the Latin runs that remain are looked
 * up in the collected set. Only then are spaces folded and the ends trimmed, because removing
 * words leaves new double spaces and bare marks behind.
 */
#include "translation/clean_display.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "common/utf8.h"

namespace qv {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Code points whose Unicode numeric type is Decimal or Digit (Unicode 14).
constexpr Range DIGITS[] = {
    {0x30, 0x39},       {0xB2, 0xB3},       {0xB9, 0xB9},       {0x660, 0x669},     {0x6F0, 0x6F9},
    {0x7C0, 0x7C9},     {0x966, 0x96F},     {0x9E6, 0x9EF},     {0xA66, 0xA6F},     {0xAE6, 0xAEF},
    {0xB66, 0xB6F},     {0xBE6, 0xBEF},     {0xC66, 0xC6F},     {0xCE6, 0xCEF},     {0xD66, 0xD6F},
    {0xDE6, 0xDEF},     {0xE50, 0xE59},     {0xED0, 0xED9},     {0xF20, 0xF29},     {0x1040, 0x1049},
    {0x1090, 0x1099},   {0x1369, 0x1371},   {0x17E0, 0x17E9},   {0x1810, 0x1819},   {0x1946, 0x194F},
    {0x19D0, 0x19DA},   {0x1A80, 0x1A89},   {0x1A90, 0x1A99},   {0x1B50, 0x1B59},   {0x1BB0, 0x1BB9},
    {0x1C40, 0x1C49},   {0x1C50, 0x1C59},   {0x2070, 0x2070},   {0x2074, 0x2079},   {0x2080, 0x2089},
    {0x2460, 0x2468},   {0x2474, 0x247C},   {0x2488, 0x2490},   {0x24EA, 0x24EA},   {0x24F5, 0x24FD},
    {0x24FF, 0x24FF},   {0x2776, 0x277E},   {0x2780, 0x2788},   {0x278A, 0x2792},   {0xA620, 0xA629},
    {0xA8D0, 0xA8D9},   {0xA900, 0xA909},   {0xA9D0, 0xA9D9},   {0xA9F0, 0xA9F9},   {0xAA50, 0xAA59},
    {0xABF0, 0xABF9},   {0xFF10, 0xFF19},   {0x104A0, 0x104A9}, {0x10A40, 0x10A43}, {0x10D30, 0x10D39},
    {0x10E60, 0x10E68}, {0x11052, 0x1105A}, {0x11066, 0x1106F}, {0x110F0, 0x110F9}, {0x11136, 0x1113F},
    {0x111D0, 0x111D9}, {0x112F0, 0x112F9}, {0x11450, 0x11459}, {0x114D0, 0x114D9}, {0x11650, 0x11659},
    {0x116C0, 0x116C9}, {0x11730, 0x11739}, {0x118E0, 0x118E9}, {0x11950, 0x11959}, {0x11C50, 0x11C59},
    {0x11D50, 0x11D59}, {0x11DA0, 0x11DA9}, {0x16A60, 0x16A69}, {0x16AC0, 0x16AC9}, {0x16B50, 0x16B59},
    {0x1D7CE, 0x1D7FF}, {0x1E140, 0x1E149}, {0x1E2F0, 0x1E2F9}, {0x1E950, 0x1E959}, {0x1F100, 0x1F10A},
    {0x1FBF0, 0x1FBF9}};

constexpr std::u32string_view CJK_PUNCTUATION = U"，。、；：？！''（）【】《》—…·～";
constexpr std::u32string_view SYMBOLS = U" %/-_+@#&()[]{}<>|\\'=,:;";
// Trimmed from both ends but kept inside the text. Brackets and the ASCII comma are not listed, so
// they stay even at an end.
constexpr std::u32string_view END_MARKS = U" ，。、；：！？…—·～.";

bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }

// Binary search, so DIGITS must stay sorted and free of overlaps. upper_bound finds the first
// range that starts after c, which leaves the range before it as the only candidate. For U+00B5
// that candidate is B2-B3, whose end is too low, so the answer is false. Anything below U+0030 has
// no earlier range.
bool is_digit(char32_t c) {
  const Range* it =
      std::upper_bound(std::begin(DIGITS), std::end(DIGITS), c, [](char32_t v, const Range& r) { return v < r.first; });
  return it != std::begin(DIGITS) && c <= std::prev(it)->last;
}

bool is_kept(char32_t c) {
  return utf8::is_cjk(c) || is_digit(c) || c == U'.' || is_ascii_letter(c) ||
         CJK_PUNCTUATION.find(c) != std::u32string_view::npos || SYMBOLS.find(c) != std::u32string_view::npos;
}

// Maximal runs of ASCII letters, as [begin, end) positions.
std::vector<std::pair<size_t, size_t>> letter_runs(std::u32string_view s) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < s.size();) {
    if (!is_ascii_letter(s[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && is_ascii_letter(s[end])) ++end;
    runs.emplace_back(i, end);
    i = end;
  }
  return runs;
}

}  // namespace

std::string _clean_display(std::string_view text) {
  const std::u32string input = utf8::decode(text);
  // The transparent comparator lets contains() below take a view without building a string.
  std::set<std::u32string, std::less<>> abbreviations;
  for (auto [begin, end] : letter_runs(input)) {
    const std::u32string_view run = std::u32string_view(input).substr(begin, end - begin);
    if (run.size() <= 4 && std::all_of(run.begin(), run.end(), is_upper)) abbreviations.emplace(run);
  }

  std::u32string filtered;
  std::copy_if(input.begin(), input.end(), std::back_inserter(filtered), is_kept);

  // Runs are formed after the filter, so letters that a removed character separated become one run.
  std::u32string kept;
  size_t done = 0;
  // Text between runs is copied unchanged, and a run is copied only if it equals a whole collected
  // abbreviation. For "AéI" the set holds "A" and "I", but the filter joins them to "AI", which is
  // not in the set and is dropped.
  for (auto [begin, end] : letter_runs(filtered)) {
    kept.append(filtered, done, begin - done);
    const std::u32string_view run = std::u32string_view(filtered).substr(begin, end - begin);
    if (abbreviations.contains(run)) kept.append(run);
    done = end;
  }
  kept.append(filtered, done);

  std::u32string folded;
  // A space is skipped when the last character written is also a space, so the two spaces around a
  // dropped word become one.
  for (char32_t c : kept)
    if (c != U' ' || folded.empty() || folded.back() != U' ') folded += c;

  const size_t first = folded.find_first_not_of(END_MARKS);
  // Covers both an empty text and one made only of end marks. Past this point a last kept
  // character must exist, so the length below cannot underflow.
  if (first == std::u32string::npos) return {};
  const size_t last = folded.find_last_not_of(END_MARKS);
  return utf8::encode(std::u32string_view(folded).substr(first, last - first + 1));
}

}  // namespace qv
