#include "recognition/smart_range.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/utf8.h"
#include "recognition/unicode_text.h"

namespace qv {
namespace {

constexpr double kFollowGapChars = 4.0;  // a line continues across gaps of at most this many characters
constexpr int kBandMargin = 5;           // vertical margin of a followed line when its items are collected
constexpr double kPhraseGapChars = 2.0;

struct Band {
  std::vector<OcrLine> items;
  double centre = 0;
  int height = 0;  // of its lowest item
};

// The band of a line that touches the box, with how far it was followed.
struct FollowedLine {
  int left, right, top, bottom;
};

double centre_y(const OcrLine& item) { return (item.top + item.bottom) / 2.0; }
double centre_x(const OcrLine& item) { return (item.left + item.right) / 2.0; }

void sort_by_left(std::vector<OcrLine>& items) {
  std::stable_sort(items.begin(), items.end(), [](const OcrLine& a, const OcrLine& b) { return a.left < b.left; });
}

int height(const OcrLine& item) { return item.bottom - item.top; }

// Two texts lie on one row when their vertical centres are closer than half the lower one's height; rows of a
// dense list (13 px apart) stay apart, while words of one line, whatever their ascenders, come together.
bool same_row(double centre_a, int height_a, double centre_b, int height_b) {
  return std::abs(centre_a - centre_b) < std::min(height_a, height_b) / 2.0;
}

// Items sorted by top join the current band while they lie on its row, measured from its running centre.
std::vector<Band> group_bands(const std::vector<OcrLine>& sorted_items) {
  std::vector<Band> bands;
  for (const OcrLine& item : sorted_items) {
    const double c = centre_y(item);
    if (!bands.empty() && same_row(c, height(item), bands.back().centre, bands.back().height)) {
      Band& band = bands.back();
      band.items.push_back(item);
      band.centre = (band.centre + c) / 2.0;
      band.height = std::min(band.height, height(item));
    } else {
      bands.push_back({{item}, c, height(item)});
    }
  }
  return bands;
}

bool overlaps_box(const OcrLine& item, const StripGeometry& g) {
  return item.right > g.box_left && item.left < g.box_right;
}

FollowedLine follow(Band band, const StripGeometry& g) {
  std::vector<OcrLine>& items = band.items;
  sort_by_left(items);
  size_t first = items.size(), last = 0;
  double width_sum = 0;
  size_t length_sum = 0;
  int left = 0, right = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!overlaps_box(items[i], g)) continue;
    if (first == items.size()) {
      first = i;
      left = items[i].left;
      right = items[i].right;
    }
    last = i;
    left = std::min(left, items[i].left);
    right = std::max(right, items[i].right);
    width_sum += items[i].right - items[i].left;
    length_sum += utf8::length(items[i].text);
  }
  const double gap_limit = kFollowGapChars * width_sum / static_cast<double>(std::max<size_t>(length_sum, 1));
  for (size_t j = last + 1; j < items.size(); ++j) {
    if (items[j].left > g.box_right + g.reach || items[j].left - items[j - 1].right > gap_limit) break;
    right = items[j].right;
  }
  for (size_t j = first; j-- > 0;) {
    if (items[j].right < g.box_left - g.reach || items[j + 1].left - items[j].right > gap_limit) break;
    left = items[j].left;
  }
  FollowedLine line{left, right, items.front().top, items.front().bottom};
  for (const OcrLine& item : items) {
    line.top = std::min(line.top, item.top);
    line.bottom = std::max(line.bottom, item.bottom);
  }
  return line;
}

bool within(double v, double low, double high) { return v >= low && v <= high; }

}  // namespace

std::optional<SmartRangeResult> analyse_strip(const std::vector<OcrLine>& items, const StripGeometry& g) {
  if (items.empty()) return std::nullopt;
  std::vector<OcrLine> by_top = items;
  std::stable_sort(by_top.begin(), by_top.end(), [](const OcrLine& a, const OcrLine& b) { return a.top < b.top; });
  std::vector<FollowedLine> followed;
  for (const Band& band : group_bands(by_top)) {
    const bool anchored = std::any_of(band.items.begin(), band.items.end(),
                                      [&](const OcrLine& item) { return overlaps_box(item, g); });
    if (anchored && within(band.centre, 0, g.height)) followed.push_back(follow(band, g));
  }
  if (followed.empty()) return std::nullopt;

  SmartRangeResult result;
  int min_left = followed.front().left, max_right = followed.front().right;
  for (const FollowedLine& f : followed) {
    min_left = std::min(min_left, f.left);
    max_right = std::max(max_right, f.right);
  }
  result.smart_width = max_right - min_left;

  std::vector<OcrLine> kept;
  for (const OcrLine& item : items) {
    const double cy = centre_y(item), cx = centre_x(item);
    const bool in_line = std::any_of(followed.begin(), followed.end(), [&](const FollowedLine& f) {
      return within(cy, f.top - kBandMargin, f.bottom + kBandMargin) && within(cx, f.left, f.right);
    });
    if (!within(cy, 0, g.height) || !in_line) continue;
    kept.push_back({item.text, item.left + g.shift_x, item.top + g.shift_y, item.right + g.shift_x,
                    item.bottom + g.shift_y});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const OcrLine& a, const OcrLine& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  for (const Band& band : group_bands(kept)) {
    for (OcrLine& phrase : split_line_by_gaps(band.items, kPhraseGapChars)) result.lines.push_back(std::move(phrase));
  }
  return result;
}

std::vector<OcrLine> split_line_by_gaps(const std::vector<OcrLine>& line_items, double gap_factor) {
  if (line_items.empty()) return {};
  std::vector<OcrLine> items = line_items;
  sort_by_left(items);
  if (items.size() == 1) return {{trim(items.front().text), items.front().left, items.front().top,
                                  items.front().right, items.front().bottom}};
  double width_sum = 0;
  size_t length_sum = 0;
  for (const OcrLine& item : items) {
    width_sum += item.right - item.left;
    length_sum += utf8::length(item.text);
  }
  const double threshold = width_sum / static_cast<double>(std::max<size_t>(length_sum, 1)) * gap_factor;
  std::vector<OcrLine> phrases;
  for (size_t i = 0; i < items.size(); ++i) {
    const OcrLine& item = items[i];
    if (i == 0 || item.left - items[i - 1].right > threshold) {
      phrases.push_back({trim(item.text), item.left, item.top, item.right, item.bottom});
      continue;
    }
    OcrLine& phrase = phrases.back();
    phrase.text += " " + trim(item.text);
    phrase.left = std::min(phrase.left, item.left);
    phrase.top = std::min(phrase.top, item.top);
    phrase.right = std::max(phrase.right, item.right);
    phrase.bottom = std::max(phrase.bottom, item.bottom);
  }
  return phrases;
}

}  // namespace qv
