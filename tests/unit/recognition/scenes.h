#pragma once
// Screen images rendered at test time with known text, for the real-OCR tests and the recognition benchmark.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/text_render.h"
#include "recognition/ocr_line.h"

namespace qv::test {

struct ScenePiece {
  std::string text;
  Rect box;
};

// One rendered label: its text and the box of its line (pen position, advance width, line height). Its pieces are
// the runs of its text that stand two or more spaces apart (the whole text when none do), each with its box: the
// engine reads them as items of their own.
struct SceneLabel {
  std::string text;
  Rect box;
  std::vector<ScenePiece> pieces;
};

struct Scene {
  std::string name;
  bool mixed = false;  // Chinese and English
  Image image;         // RGB
  std::vector<std::vector<SceneLabel>> rows;  // labels by screen row, each row left to right
};

inline const char* kLatinFont = "DejaVu Sans";
inline const char* kCjkFont = "WenQuanYi Micro Hei";

class SceneBuilder {
 public:
  SceneBuilder(std::string name, int width, int height, cv::Vec3b background);
  SceneBuilder& fill(const Rect& rect, cv::Vec3b colour);
  // Starts a new screen row; the labels that follow belong to it.
  SceneBuilder& row();
  // Draws `text` with its line box's top-left corner at (x, y) and records it in the current row.
  SceneBuilder& label(const std::string& text, int x, int y, int px, cv::Vec3b colour = {0, 0, 0},
                      const char* family = kLatinFont);
  // Labels laid out left to right from (x, y) with `gap` pixels between them, all in the current row.
  SceneBuilder& labels(const std::vector<std::string>& texts, int x, int y, int gap, int px,
                       cv::Vec3b colour = {0, 0, 0}, const char* family = kLatinFont);
  int text_width(const std::string& text, int px, const char* family = kLatinFont);
  Scene build(bool mixed = false);

 private:
  platform::TextRenderer& _renderer(const char* family, int px);

  Scene _scene;
  std::map<std::pair<std::string, int>, std::unique_ptr<platform::TextRenderer>> _renderers;
};

// The benchmark's scenes, 640x300 and 400x300 crops, in groups by kind of text: English interface text (dialogs,
// menus, lists, light on dark, coloured buttons, links, dictionary words and names), mixed Chinese and English
// lines, and the hard kinds (grey on grey, 9-10 px).
struct BenchGroup {
  enum Kind { english, mixed, hard };
  std::string name;
  Kind kind;
  std::vector<Scene> scenes;
};
std::vector<BenchGroup> benchmark_groups();
// The scenes of the first two groups: ordinary English interface text and mixed lines.
std::vector<Scene> benchmark_scenes();

// A whole screen for the smart range: the pointer rests at `pointer` with a configured box of `box` size. Every
// label drawn is expected back, as one line each, in reading order.
struct SmartScene {
  Scene screen;  // 1280x800
  cv::Vec3b background;
  int box_width, box_height;
  int x, y;
};
std::vector<SmartScene> smart_scenes();

// Strips of a 100x50 box: a long URL (one word of 450 px) and light grey text (#c4c4c4 on white).
std::vector<SmartScene> smart_strip_scenes();
// A 13 px sentence in a 200x100 box's strip, whose last two words Tesseract reads without their space.
SmartScene smart_small_sentence();

// Words Tesseract is least sure of: 10 and 11 px mixed lines, 10 px words in two faces, white on blue.
std::vector<BenchGroup> least_sure_word_groups();

// Text of each scene row (labels joined by single spaces), rows joined by line breaks.
std::string expected_text(const Scene& scene);
// The same text without the pieces `sent` refuses (what the program is meant to leave out, whoever reads the
// pixels), and those pieces themselves.
struct SentText {
  std::string text;
  std::vector<ScenePiece> left_out;
};
SentText expected_sent_text(const Scene& scene, const std::function<bool(const std::string&)>& sent);
// The same layout made from recognised items: each item goes to the row whose labels its vertical centre lies
// in (items in no row form rows of their own, after the others), each row's items left to right.
std::string recognised_text(const Scene& scene, const std::vector<OcrLine>& lines);
// Levenshtein distance between two texts, counted in code points.
size_t edit_distance(const std::string& a, const std::string& b);

}  // namespace qv::test
