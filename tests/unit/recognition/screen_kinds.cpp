#include "screen_kinds.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace qv::test {
namespace {

const cv::Vec3b kPaper{255, 255, 255};
const cv::Vec3b kText{20, 20, 20};
const char* kMono = "DejaVu Sans Mono";

// Common interface words, each alone, two to a row, 12 to 20 px per character.
Scene single_words(const char* name, int px, const std::vector<const char*>& words) {
  SceneBuilder b(name, 640, 300, kPaper);
  const int step = px + px / 2 + 6;
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    const int y = 10 + static_cast<int>(i / 2) * step;
    b.row().label(words[i], 16, y, px, kText).label(words[i + 1], 340, y, px, kText);
  }
  return b.build();
}

Scene camel_case_and_code() {
  SceneBuilder b("camel case and code 640x300", 640, 300, kPaper);
  const char* rows[] = {"Open JavaScript console in GitHub", "Pay with PayPal or WordPress",
                        "Update macOS and iPadOS today", "Run python3 and sha256sum first",
                        "Call getElementById from TypeScript"};
  int y = 16;
  for (const char* text : rows) {
    b.row().label(text, 16, y, 15, kText);
    y += 54;
  }
  return b.build();
}

// A popup menu as a desktop draws it: two-word items, shortcuts at the right, a separator.
Scene popup_menu() {
  SceneBuilder b("popup menu 400x300", 400, 300, {246, 245, 244});
  b.fill({10, 6, 300, 288}, {255, 255, 255});
  const char* items[][2] = {{"New Window", "Ctrl+N"}, {"Open Recent", ""},     {"Save As", "Shift+Ctrl+S"},
                            {"Print Preview", ""},      {"Close Window", "Ctrl+W"}, {"Quit", "Ctrl+Q"}};
  int y = 16;
  for (const auto& item : items) {
    b.row().label(item[0], 30, y, 14, kText);
    if (*item[1]) b.label(item[1], 296 - b.text_width(item[1], 14), y, 14, {120, 120, 120});
    y += 34;
    if (y == 84) b.fill({10, y - 9, 300, 1}, {222, 222, 222});
  }
  b.row().labels({"File", "Edit", "View", "Help"}, 20, 258, 22, 14, kText);
  return b.build();
}

// A man page in a terminal: justified lines whose words stand two spaces apart.
Scene man_page() {
  SceneBuilder b("man page 640x300", 640, 300, kPaper);
  const char* rows[] = {"List  information  about  the FILEs (the current directory by default).",
                        "Sort entries alphabetically if none of -cftuvSUX nor --sort is specified.",
                        "Mandatory  arguments  to  long  options are mandatory for short options too.",
                        "do not ignore entries starting with .",
                        "with  -l,  print  the  author  of  each file"};
  int y = 20;
  for (const char* text : rows) {
    b.row().label(text, 8, y, 13, kText, kMono);
    y += 40;
  }
  return b.build();
}

}  // namespace

Scene numbered_lines() {
  SceneBuilder b("numbered lines 640x300", 640, 300, kPaper);
  const char* rows[] = {"When server starts, read the settings file", "Open the log before the first request",
                        "Check the cache for a stored answer", "Send the request to the remote host",
                        "Wait for the answer or the time limit", "Write the answer into the cache",
                        "Close the connection when it is idle", "Report the time the request took"};
  int y = 12;
  for (size_t i = 0; i < std::size(rows); ++i, y += 34)
    b.row().label("Line " + std::to_string(i + 1) + ": " + rows[i], 12, y, 14, kText);
  return b.build();
}

Scene check_boxes() {
  SceneBuilder b("check boxes 400x300", 400, 300, {246, 245, 244});
  const char* labels[] = {"Show hidden files", "Remember last folder", "Use dark theme", "Open in new window"};
  int y = 20;
  for (size_t i = 0; i < std::size(labels); ++i, y += 40) b.row().label(labels[i], 44, y, 14, kText);
  // A search field holding the text cursor, its placeholder after it.
  b.fill({14, 196, 300, 30}, {255, 255, 255}).row().label("Search settings", 34, 203, 14, {130, 130, 130});
  Scene scene = b.build();
  cv::Mat& m = scene.image.mat();
  const cv::Scalar ink(70, 70, 70);
  // Two check boxes (ticked and not) and two radio buttons (chosen and not), each 16 px, 12 px left of its label.
  cv::rectangle(m, cv::Rect(16, 21, 16, 16), ink, 1);
  cv::rectangle(m, cv::Rect(16, 61, 16, 16), ink, 1);
  cv::line(m, {19, 69}, {23, 73}, ink, 2, cv::LINE_AA);
  cv::line(m, {23, 73}, {29, 64}, ink, 2, cv::LINE_AA);
  cv::circle(m, {24, 109}, 8, ink, 1, cv::LINE_AA);
  cv::circle(m, {24, 149}, 8, ink, 1, cv::LINE_AA);
  cv::circle(m, {24, 149}, 4, ink, cv::FILLED, cv::LINE_AA);
  cv::line(m, {22, 201}, {22, 220}, cv::Scalar(0, 0, 0), 1);
  return scene;
}

size_t extra_pieces(const Scene& scene, const std::vector<OcrLine>& lines) {
  size_t extra = 0;
  for (const std::vector<SceneLabel>& row : scene.rows) {
    const auto in_row = std::count_if(lines.begin(), lines.end(), [&](const OcrLine& line) {
      const int cy = (line.top + line.bottom) / 2;
      return std::any_of(row.begin(), row.end(), [&](const SceneLabel& l) { return cy >= l.box.top && cy < l.box.bottom(); });
    });
    extra += static_cast<size_t>(std::max<std::ptrdiff_t>(0, in_row - static_cast<std::ptrdiff_t>(row.size())));
  }
  return extra;
}

std::vector<BenchGroup> screen_kind_groups() {
  return {
      {"single words 12-20 px/char", BenchGroup::english,
       {single_words("single words 20 px", 20,
                     {"Database", "Together", "Anywhere", "Another", "Offline", "Online", "Overview", "Preview",
                      "Filename", "Without"}),
        single_words("single words 30 px", 30,
                     {"Within", "Somewhere", "Download", "Settings", "Username", "Password", "Bookmarks",
                      "Homepage"})}},
      {"camel case and code", BenchGroup::english, {camel_case_and_code()}},
      {"menu row", BenchGroup::english, {popup_menu()}},
      {"man page double spaces", BenchGroup::english, {man_page()}},
      {"numbered lines", BenchGroup::english, {numbered_lines()}},
      {"check boxes beside labels", BenchGroup::english, {check_boxes()}},
  };
}

}  // namespace qv::test
