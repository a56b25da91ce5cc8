#include "platform/tesseract/unsure_words.h"

#include <algorithm>
#include <optional>

#include "common/utf8.h"

namespace qv::platform {
namespace {

constexpr double kMinConfidence = 0.3;  // as for a whole item
constexpr double kContextLineHeights = 1.5;

bool has_ideograph(const std::string& text) {
  const std::u32string s = utf8::decode(text);
  return std::any_of(s.begin(), s.end(), utf8::is_cjk);
}

bool in_chinese_line(const std::vector<LineWord>& line) {
  return std::any_of(line.begin(), line.end(), [](const LineWord& w) { return has_ideograph(w.text); });
}

// Read unsure in another script than the line's ideographs: most likely ideographs taken for Latin letters and
// symbols. An unsure ideograph was at least read in the script that suits it.
bool is_misread(const LineWord& word) { return word.confidence < kMinConfidence && !has_ideograph(word.text); }

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

bool is_unsure_symbols(const LineWord& word) {
  const std::u32string s = utf8::decode(word.text);
  return is_misread(word) && std::none_of(s.begin(), s.end(), is_ascii_letter);
}

// The neighbour takes the left-out word's place, so its run keeps the gaps it had on the screen.
void cover(LineWord& word, const LineWord& left_out) {
  word.left = std::min(word.left, left_out.left);
  word.right = std::max(word.right, left_out.right);
  word.top = std::min(word.top, left_out.top);
  word.bottom = std::max(word.bottom, left_out.bottom);
}

int middle(const LineWord& w) { return (w.left + w.right) / 2; }

bool spans(const LineWord& word, int x) { return x >= word.left && x <= word.right; }

// The words of `second` whose middle lies in `word`'s columns and in no other word's of `line` that was read in
// its script (the engine may give a word a box over its neighbour too), and that reach no further than a third of
// its height beyond it.
std::vector<LineWord> within(const LineWord& word, const std::vector<LineWord>& line,
                             const std::vector<LineWord>& second) {
  const int slack = (word.bottom - word.top) / 3;
  std::vector<LineWord> out;
  for (const LineWord& w : second) {
    const bool read_already = std::any_of(line.begin(), line.end(), [&](const LineWord& sure) {
      return !is_misread(sure) && spans(sure, middle(w));
    });
    if (spans(word, middle(w)) && !read_already && w.left >= word.left - slack && w.right <= word.right + slack)
      out.push_back(w);
  }
  return out;
}

double mean_confidence(const std::vector<LineWord>& words) {
  double sum = 0;
  for (const LineWord& w : words) sum += w.confidence;
  return sum / static_cast<double>(words.size());
}

}  // namespace

std::optional<PixelBox> second_reading_box(const std::vector<LineWord>& line, int line_height) {
  if (!in_chinese_line(line)) return std::nullopt;
  std::optional<PixelBox> box;
  for (const LineWord& w : line) {
    if (!is_misread(w)) continue;
    if (!box) box = PixelBox{w.left, w.top, w.right, w.bottom};
    box->left = std::min(box->left, w.left);
    box->top = std::min(box->top, w.top);
    box->right = std::max(box->right, w.right);
    box->bottom = std::max(box->bottom, w.bottom);
  }
  const int context = static_cast<int>(kContextLineHeights * line_height);
  if (box) {
    box->left -= context;
    box->right += context;
  }
  return box;
}

std::vector<LineWord> take_second_reading(const std::vector<LineWord>& line, const std::vector<LineWord>& second) {
  std::vector<LineWord> out;
  for (const LineWord& word : line) {
    std::vector<LineWord> better = is_misread(word) ? within(word, line, second) : std::vector<LineWord>{};
    if (better.empty() || mean_confidence(better) <= word.confidence ||
        !std::all_of(better.begin(), better.end(), [](const LineWord& w) { return has_ideograph(w.text); })) {
      out.push_back(word);
      continue;
    }
    better.front().space_before = word.space_before;
    for (LineWord& w : better) out.push_back(std::move(w));
  }
  return out;
}

void drop_unsure_symbols(std::vector<LineWord>& words) {
  if (!in_chinese_line(words)) return;
  std::vector<LineWord> kept;
  std::optional<LineWord> dropped;  // since the last kept word
  for (LineWord& word : words) {
    if (is_unsure_symbols(word)) {
      if (dropped) cover(*dropped, word);
      else dropped = word;
      continue;
    }
    if (dropped) cover(word, *dropped);
    dropped.reset();
    kept.push_back(std::move(word));
  }
  if (dropped && !kept.empty()) cover(kept.back(), *dropped);
  words = std::move(kept);
}

}  // namespace qv::platform
