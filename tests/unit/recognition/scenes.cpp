#include "scenes.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "common/utf8.h"

namespace qv::test {

// Colours are passed through channel by channel in the order given, here and in the drawing
// methods, so callers supply red, green, blue to match the scene's RGB image.
SceneBuilder::SceneBuilder(std::string name, int width, int height, cv::Vec3b background) {
  _scene.name = std::move(name);
  // cv::Mat takes rows before columns, hence height first.
  _scene.image = Image(cv::Mat(height, width, CV_8UC3, cv::Scalar(background[0], background[1], background[2])));
}

// Returns the renderer for one family and pixel size, creating it on first use. The key holds the
// family as a string, so equal names share a renderer whatever pointer they come from. The map
// owns the renderer through a unique_ptr, so the returned reference stays valid while later calls
// add other sizes.
platform::TextRenderer& SceneBuilder::_renderer(const char* family, int px) {
  auto& renderer = _renderers[{family, px}];
  if (!renderer) {
    const auto face = platform::find_font(family);
    // The empty map entry made above stays behind after this throw; a later call for the same key
    // finds it null and looks the font up again.
    if (!face) throw std::runtime_error(std::string("no font for ") + family);
    renderer = std::make_unique<platform::TextRenderer>(*face, px);
  }
  return *renderer;
}

// Paints over whatever is already there and records nothing in the scene, so a fill placed after a
// label could hide text that is still expected back. It does not open or change the current row.
SceneBuilder& SceneBuilder::fill(const Rect& rect, cv::Vec3b c) {
  cv::rectangle(_scene.image.mat(), cv::Rect(rect.left, rect.top, rect.width, rect.height),
                cv::Scalar(c[0], c[1], c[2]), cv::FILLED);
  return *this;
}

SceneBuilder& SceneBuilder::row() {
  _scene.rows.emplace_back();
  return *this;
}

// Measures with the same cached renderer that label() draws with, so a position computed from this
// width fits the drawn text, provided size and family are the same in both calls.
int SceneBuilder::text_width(const std::string& text, int px, const char* family) {
  return _renderer(family, px).width(text);
}

SceneBuilder& SceneBuilder::label(const std::string& text, int x, int y, int px, cv::Vec3b colour,
                                  const char* family) {
  platform::TextRenderer& renderer = _renderer(family, px);
  renderer.draw(_scene.image, x, y, text, colour);
  if (_scene.rows.empty()) row();
  const int height = renderer.line_height();
  std::vector<ScenePiece> pieces;
  for (size_t start = text.find_first_not_of(' '); start != std::string::npos;) {
    size_t end = text.find("  ", start);
    if (end == std::string::npos) end = text.size();
    const int left = x + renderer.width(std::string_view(text).substr(0, start));
    pieces.push_back({text.substr(start, end - start), Rect{left, y, x + renderer.width(text.substr(0, end)) - left, height}});
    start = text.find_first_not_of(' ', end);
  }
  _scene.rows.back().push_back({text, Rect{x, y, renderer.width(text), height}, std::move(pieces)});
  return *this;
}

SceneBuilder& SceneBuilder::labels(const std::vector<std::string>& texts, int x, int y, int gap, int px,
                                   cv::Vec3b colour, const char* family) {
  for (const std::string& text : texts) {
    label(text, x, y, px, colour, family);
    // The gap is added to the text's advance width. With widths 30 and 40, a gap of 20 and a start
    // at x = 10, the three labels begin at 10, 60 and 120.
    x += text_width(text, px, family) + gap;
  }
  return *this;
}

// Returns a copy and leaves the builder's own scene in place; the mixed flag is overwritten on
// each call.
Scene SceneBuilder::build(bool mixed) {
  _scene.mixed = mixed;
  return _scene;
}

// Two rows, one with "Save" and "Cancel" and one with "Help", give "Save Cancel", a line break,
// then "Help". Labels are joined in the order they were drawn, so each row has to be drawn left to
// right to match the sorted items of recognised_text.
std::string expected_text(const Scene& scene) {
  std::string out;
  for (const auto& row : scene.rows) {
    if (!out.empty()) out += "\n";
    for (size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + row[i].text;
  }
  return out;
}

SentText expected_sent_text(const Scene& scene, const std::function<bool(const std::string&)>& sent) {
  SentText out;
  for (const auto& row : scene.rows) {
    if (&row != &scene.rows.front()) out.text += "\n";
    std::string line;
    for (const SceneLabel& label : row) {
      std::string kept;
      bool whole = true;
      for (const ScenePiece& piece : label.pieces) {
        if (!sent(piece.text)) {
          out.left_out.push_back(piece);
          whole = false;
        } else {
          kept += (kept.empty() ? "" : "  ") + piece.text;
        }
      }
      if (whole) kept = label.text;
      if (!kept.empty()) line += (line.empty() ? "" : " ") + kept;
    }
    out.text += line;
  }
  return out;
}

std::string recognised_text(const Scene& scene, const std::vector<OcrLine>& lines) {
  // One slot per scene row, filled or not: a row in which nothing was recognised still yields an
  // empty line, and the rows after it keep their places.
  std::vector<std::vector<OcrLine>> rows(scene.rows.size());
  std::vector<OcrLine> strays;
  for (const OcrLine& line : lines) {
    const int cy = (line.top + line.bottom) / 2;
    // Only the vertical centre decides; the horizontal position is ignored. A label's range
    // includes its top and excludes bottom(), so for a box from 16 to 36 a centre of 16 matches
    // and 36 does not. Any label of the row may match, which suits rows whose labels have
    // different tops or sizes. If the boxes of two rows both contain the centre, the earlier row
    // gets the item.
    auto row = std::find_if(scene.rows.begin(), scene.rows.end(), [&](const std::vector<SceneLabel>& labels) {
      return std::any_of(labels.begin(), labels.end(),
                         [&](const SceneLabel& l) { return cy >= l.box.top && cy < l.box.bottom(); });
    });
    if (row == scene.rows.end()) {
      strays.push_back(line);
    } else {
      // The iterator's offset is a valid index because the slots were created one for one from the
      // scene's rows.
      rows[row - scene.rows.begin()].push_back(line);
    }
  }
  // Strays follow in the order they came, one line each, so unexpected text adds to the edit
  // distance instead of being dropped.
  for (const OcrLine& stray : strays) rows.push_back({stray});
  std::string out;
  for (auto& row : rows) {
    // Items with the same left edge keep their input order, which makes the result repeatable.
    std::stable_sort(row.begin(), row.end(), [](const OcrLine& a, const OcrLine& b) { return a.left < b.left; });
    // The first row is told by its address, not by whether text has been written yet, so an empty
    // first row still gets its line break.
    if (&row != &rows.front()) out += "\n";
    for (size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + row[i].text;
  }
  return out;
}

// Fills the usual table of prefix distances but keeps just two of its rows, so memory grows with
// the length of b alone. Decoding first makes a Chinese character count as one edit although it
// takes several bytes in UTF-8. "Save" against "Sove" gives 1.
size_t edit_distance(const std::string& a, const std::string& b) {
  const std::u32string x = utf8::decode(a), y = utf8::decode(b);
  std::vector<size_t> previous(y.size() + 1), current(y.size() + 1);
  // Turning an empty text into the first j characters of y takes j insertions.
  for (size_t j = 0; j <= y.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    current[0] = i;
    // Each cell takes the cheapest of dropping a character of x, inserting one of y, or pairing
    // the two, which costs 1 if they differ and 0 if they are equal.
    for (size_t j = 1; j <= y.size(); ++j)
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x[i - 1] != y[j - 1])});
    // After the swap the finished row is in previous, which is why the result is read from there.
    // It also holds for an empty x, where the loop never runs and the answer is y's length.
    std::swap(previous, current);
  }
  return previous[y.size()];
}

namespace {

const cv::Vec3b kWindow{240, 240, 240};
const cv::Vec3b kButton{218, 218, 218};
const cv::Vec3b kInk{20, 20, 20};
const cv::Vec3b kDark{40, 42, 46};
const cv::Vec3b kLight{225, 228, 232};

Scene dialog() {
  SceneBuilder b("dialog 640x300", 640, 300, kWindow);
  b.fill({0, 0, 640, 30}, {250, 250, 250}).row().label("Save Changes", 12, 7, 14, kInk);
  b.row().label("The file could not be saved because the disk is full.", 20, 50, 15, kInk);
  b.row().label("Do you want to save the changes to another location?", 20, 80, 15, kInk);
  b.row().label("File name:", 20, 130, 14, kInk).label("report_final.txt", 140, 130, 14, kInk);
  b.row().label("Save as type:", 20, 165, 14, kInk).label("Text Documents", 140, 165, 14, kInk);
  // Opened once before the loop so that the three buttons form a single expected line.
  b.row();
  int x = 330;
  for (const char* text : {"Save", "Cancel", "Help"}) {
    b.fill({x, 240, 86, 28}, kButton);
    // Centres the text in its 86 px button: a 40 px wide text starts 23 px in. The size measured
    // must be the size drawn.
    b.label(text, x + (86 - b.text_width(text, 14)) / 2, 245, 14, kInk);
    x += 100;
  }
  return b.build();
}

Scene menus() {
  SceneBuilder b("menu bar 640x300", 640, 300, kWindow);
  b.row().labels({"File", "Edit", "View", "Project", "Build", "Debug", "Tools", "Window", "Help"}, 10, 6, 20, 14,
                 kInk);
  b.fill({0, 32, 640, 34}, {228, 228, 228});
  b.row().labels({"New", "Open", "Save", "Undo", "Redo", "Find", "Replace"}, 14, 41, 26, 13, kInk);
  b.row().label("Recent Files", 20, 90, 14, kInk);
  b.row().label("Clear the list of recently opened projects", 20, 120, 14, kInk);
  b.row().label("Show hidden files and folders", 20, 150, 14, kInk);
  b.fill({0, 270, 640, 30}, {0, 122, 204});
  b.row().label("Ready", 10, 276, 13, {255, 255, 255}).label("Line 42, Column 17", 420, 276, 13, {255, 255, 255});
  return b.build();
}

Scene settings_list() {
  SceneBuilder b("settings list 400x300", 400, 300, {255, 255, 255});
  const char* rows[] = {"Font size", "Line spacing", "Show line numbers", "Word wrap", "Highlight current line",
                        "Auto save every five minutes", "Restore the previous session"};
  int y = 14;
  for (const char* text : rows) {
    b.row().label(text, 16, y, 14, kInk);
    y += 40;
  }
  return b.build();
}

Scene dark_editor() {
  SceneBuilder b("light on dark 640x300", 640, 300, kDark);
  b.row().label("Explorer", 16, 12, 14, kLight).label("Open Recent Project", 250, 12, 14, kLight);
  const char* left[] = {"Source Control", "Run and Debug", "Extensions", "Terminal", "Problems"};
  const char* right[] = {"No folder opened", "Clone a repository", "Install additional tools", "Output",
                         "Debug Console"};
  // The two arrays are paired by index, and the count 5 has to follow their lengths. The rows
  // start at 60, 104, 148, 192 and 236.
  for (int i = 0; i < 5; ++i) {
    b.row().label(left[i], 16, 60 + 44 * i, 14, kLight).label(right[i], 250, 60 + 44 * i, 14, kLight);
  }
  return b.build();
}

Scene small_type() {
  SceneBuilder b("small type 400x300", 400, 300, kWindow);
  const char* rows[] = {"Check for updates automatically", "Send anonymous usage statistics",
                        "Use hardware acceleration when available", "Language and region", "Keyboard shortcuts",
                        "Reset all settings to default"};
  int y = 12;
  for (const char* text : rows) {
    b.row().label(text, 12, y, 12, kInk);
    y += 30;
  }
  b.row().label("Version 3.7.0", 12, 250, 11, {90, 90, 90});
  return b.build();
}

Scene coloured_buttons() {
  SceneBuilder b("coloured buttons 640x300", 640, 300, {250, 250, 250});
  b.row().label("Choose how you want to continue", 20, 20, 16, kInk);
  const cv::Vec3b white{255, 255, 255};
  // The row comes before the buttons because fill() leaves the current row alone; all three
  // captions are expected on one line.
  b.row();
  b.fill({20, 80, 180, 36}, {0, 120, 212}).label("Sign in", 20 + (180 - b.text_width("Sign in", 15)) / 2, 88, 15,
                                                   white);
  b.fill({230, 80, 180, 36}, {16, 124, 16})
      .label("Create account", 230 + (180 - b.text_width("Create account", 15)) / 2, 88, 15, white);
  b.fill({440, 80, 180, 36}, {196, 43, 28}).label("Delete", 440 + (180 - b.text_width("Delete", 15)) / 2, 88, 15,
                                                    white);
  b.row().label("Forgot your password?", 20, 150, 14, {0, 90, 180});
  b.row().label("Terms of use", 20, 250, 13, {96, 96, 96}).label("Privacy statement", 200, 250, 13, {96, 96, 96});
  return b.build();
}

Scene sidebar_and_selection() {
  SceneBuilder b("sidebar and selection 640x300", 640, 300, {255, 255, 255});
  b.fill({0, 0, 180, 300}, {45, 45, 48});
  // The whole family string, with its ":bold" part, goes to the font lookup and into the renderer
  // key, so the bold face gets a renderer of its own. The two labels have different tops and sizes
  // but share a row because they are read as one screen line.
  b.row().label("Library", 20, 16, 14, kLight).label("Recent documents", 200, 14, 20, kInk, "DejaVu Sans:bold");
  b.row().label("Downloads", 20, 66, 14, kLight);
  // No new row here: the selected entry belongs to the same expected line as "Downloads" in the
  // sidebar.
  b.fill({180, 60, 460, 24}, {51, 153, 255}).label("Quarterly report.docx", 200, 64, 14, {255, 255, 255});
  b.row().label("Shared with me", 20, 106, 14, kLight).label("Meeting notes.txt", 200, 104, 14, kInk);
  b.row().label("Trash", 20, 146, 14, kLight).label("Budget summary.xlsx", 200, 144, 14, kInk);
  b.row().label("Storage almost full", 20, 266, 12, {200, 200, 200}).label("Sort by name", 200, 266, 13, kInk);
  return b.build();
}

Scene form() {
  SceneBuilder b("form 400x300", 400, 300, kWindow);
  b.row().label("Profile picture", 16, 20, 14, kInk);
  b.fill({220, 14, 110, 30}, {160, 160, 160}).label("Browse", 220 + (110 - b.text_width("Browse", 14)) / 2, 20, 14,
                                                    kInk);
  b.row().label("Remember me on this computer", 16, 70, 14, kInk);
  b.fill({0, 180, 400, 120}, kDark);
  b.row().label("Email address", 16, 196, 14, kLight);
  // The white field lies on the dark panel filled above, so it has to come after the panel and
  // before its own text.
  b.fill({16, 230, 260, 30}, {255, 255, 255});
  b.row().label("user@example.com", 24, 236, 14, kInk);
  return b.build();
}

Scene mixed_wide() {
  SceneBuilder b("mixed 640x300", 640, 300, kWindow);
  const char* rows[] = {"打开 Preferences 窗口", "选择 Export Settings 选项", "点击 Save As 并输入 file name",
                        "Build Output 显示 3 errors", "在 Terminal 中运行 make install"};
  int y = 20;
  for (const char* text : rows) {
    // The whole label, Latin words included, is drawn with the CJK font, since a label has a
    // single family.
    b.row().label(text, 20, y, 15, kInk, kCjkFont);
    y += 52;
  }
  return b.build(true);
}

Scene mixed_narrow() {
  SceneBuilder b("mixed 400x300", 400, 300, {255, 255, 255});
  const char* rows[] = {"使用 Git 提交 Changes", "Open Folder 打开文件夹", "Debug 模式 Breakpoints",
                        "New Window 新窗口"};
  int y = 24;
  for (const char* text : rows) {
    b.row().label(text, 16, y, 15, kInk, kCjkFont);
    y += 64;
  }
  return b.build(true);
}

// Renders all eight scenes anew on each call; nothing is kept between calls.
std::vector<Scene> english_ui() {
  return {dialog(),           menus(), settings_list(), dark_editor(), small_type(), coloured_buttons(), form(),
          sidebar_and_selection()};
}

std::vector<Scene> mixed_lines() { return {mixed_wide(), mixed_narrow()}; }

// Secondary and disabled labels and a status bar: grey text on light grey panels, 11 px.
Scene grey_on_grey(const char* name, int width, const std::vector<const char*>& rows) {
  SceneBuilder b(name, width, 300, {236, 236, 236});
  int y = 14;
  // Eight rows, as the callers pass, start at 14 to 224 and stay clear of the status bar at 274. A
  // tenth row would start at 284 and be painted over by the bar, which is filled after the loop.
  for (size_t i = 0; i < rows.size(); ++i, y += 30) {
    const cv::Vec3b ink = i % 2 ? cv::Vec3b{150, 150, 150} : cv::Vec3b{118, 118, 118};  // disabled, secondary
    b.row().label(rows[i], 14, y, 11, ink);
  }
  b.fill({0, 274, width, 26}, {222, 222, 222});
  b.row().label("Ready", 8, 281, 11, {100, 100, 100}).label("Spaces: 4", width - 80, 281, 11, {100, 100, 100});
  return b.build();
}

// White text on selected rows, tabs and coloured buttons.
Scene white_on_colour() {
  SceneBuilder b("white on colour 640x300", 640, 300, {250, 250, 250});
  const cv::Vec3b white{255, 255, 255};
  b.fill({0, 10, 640, 26}, {0, 120, 215}).row().label("Quarterly planning notes", 16, 15, 14, white);
  b.fill({0, 46, 640, 26}, {51, 153, 255}).row().label("Team photos from the summer trip", 16, 51, 14, white);
  const std::pair<const char*, cv::Vec3b> buttons[] = {
      {"Install", {16, 124, 16}}, {"Remove", {196, 43, 28}}, {"Publish", {104, 33, 122}}, {"Upgrade", {202, 80, 16}}};
  b.row();
  int x = 16;
  for (const auto& [text, colour] : buttons) {
    b.fill({x, 100, 130, 34}, colour).label(text, x + (130 - b.text_width(text, 15)) / 2, 108, 15, white);
    x += 150;
  }
  b.fill({0, 170, 640, 30}, {45, 45, 48}).row().label("Settings", 16, 177, 14, white);
  // This tab is painted over the bar of the line before and opens no row, so "Settings Extensions"
  // is one expected line.
  b.fill({200, 170, 160, 30}, {0, 122, 204}).label("Extensions", 216, 177, 14, white);
  b.fill({0, 230, 640, 28}, {0, 99, 177}).row().label("Connected to the remote server", 16, 236, 13, white);
  return b.build();
}

// Links: several blues on white, underlined or not.
Scene link_blue() {
  SceneBuilder b("link blue 400x300", 400, 300, {255, 255, 255});
  const std::pair<const char*, cv::Vec3b> links[] = {{"Learn more about privacy", {0, 102, 204}},
                                                     {"Forgot your password?", {26, 13, 171}},
                                                     {"View release notes", {0, 0, 238}},
                                                     {"Manage your account settings", {9, 105, 218}},
                                                     {"Report a problem", {0, 90, 180}}};
  int y = 16;
  for (size_t i = 0; i < std::size(links); ++i, y += 52) {
    const auto& [text, colour] = links[i];
    b.row().label(text, 16, y, 14, colour);
    if (i % 2 == 0) b.fill({16, y + 16, b.text_width(text, 14), 1}, colour);
  }
  return b.build();
}

// Dense small print: 9 and 10 px.
Scene small_print() {
  SceneBuilder b("9-10 px 400x300", 400, 300, {248, 248, 248});
  const char* rows[] = {"Last modified yesterday at noon", "Shared with three people", "Size on disk: 24 KB",
                        "Created by the build server", "Read only", "Open with the default editor",
                        "Hidden files are not shown", "Press F2 to rename"};
  int y = 12;
  for (size_t i = 0; i < std::size(rows); ++i, y += 30) b.row().label(rows[i], 12, y, i % 2 ? 9 : 10, kInk);
  return b.build();
}

Scene mixed_small() {
  SceneBuilder b("mixed 11 px 400x300", 400, 300, kWindow);
  const char* rows[] = {"打开 Settings 页面", "Export PDF 文件", "选择 Dark Theme 主题", "Git 提交 Changes 成功",
                        "Open Folder 打开文件夹"};
  int y = 16;
  for (const char* text : rows) {
    b.row().label(text, 14, y, 11, kInk, kCjkFont);
    y += 48;
  }
  return b.build(true);
}

// A file list in two columns, its rows 13 px apart.
Scene two_column_list() {
  SceneBuilder b("two-column list 400x300", 400, 300, {255, 255, 255});
  const char* rows[][2] = {{"Name", "Size"},        {"readme", "12 KB"},  {"changelog", "4 KB"},
                           {"license", "1 KB"},     {"settings", "3 KB"}, {"install", "8 KB"},
                           {"release notes", "6 KB"}, {"history", "2 KB"}};
  int y = 40;
  for (const auto& row : rows) {
    // Both cells go into one row, so the expected line reads "readme 12 KB" and not one column
    // after the other.
    b.row().label(row[0], 20, y, 11, kInk).label(row[1], 220, y, 11, kInk);
    y += 13;
  }
  return b.build();
}

// Words of the dictionary, upper-case plurals and letter-digit names at 13 and 14 pt (18 and 19 px).
Scene names_and_words() {
  SceneBuilder b("names and words 640x300", 640, 300, {255, 255, 255});
  b.row().label("Open the Format menu to change the Output", 16, 16, 18, kInk);
  b.row().label("Format", 16, 66, 19, kInk).label("Output", 180, 66, 19, kInk).label("Input", 340, 66, 19, kInk);
  b.row().label("Export PDFs and URLs over IPv4", 16, 116, 18, kInk);
  b.row().label("Convert MP3 files to H264 on Win10", 16, 166, 18, kInk);
  b.row().label("Layout", 16, 216, 19, kInk).label("Toolbar", 180, 216, 19, kInk).label("Settings", 340, 216, 19, kInk);
  return b.build();
}

// Sentences too wide for one engine call in a small box's strip (the one-call limit is 340 px for 50 rows, 730
// px for 100), on light and dark themes; and a dense two-column list, its rows 13 px apart.
// The box is centred on column 640; the sentence starts `before` px left of it.
SmartScene smart_sentence(const char* text, int before, int box_width, int box_height, cv::Vec3b background,
                          cv::Vec3b ink) {
  // The first colour channel alone tells the themes apart: 255 for white gives light, 40 for kDark
  // gives dark. The leading space separates the word from the size, as in "smart 100x50 dark".
  const std::string theme = background[0] > 128 ? " light" : " dark";
  SceneBuilder b("smart " + std::to_string(box_width) + "x" + std::to_string(box_height) + theme, 1280, 800,
                 background);
  // A box 100 px wide spans columns 590 to 690, so with `before` at 100 the sentence starts at
  // 490. The text's top is at 600 and the pointer below rests at 608, which puts it on the text
  // line.
  b.label(text, 640 - box_width / 2 - before, 600, 15, ink);
  return {b.build(), background, box_width, box_height, 640, 608};
}

SmartScene smart_list() {
  SceneBuilder b("smart two-column list", 1280, 800, {255, 255, 255});
  const char* rows[][2] = {{"Name", "Size"}, {"readme", "12 KB"}, {"changelog", "4 KB"}};
  int y = 390;
  for (const auto& row : rows) {
    b.row().label(row[0], 560, y, 11, kInk).label(row[1], 680, y, 11, kInk);
    y += 13;
  }
  // A 400x300 box around (640, 400) covers x from 440 to 840 and y from 250 to 550, so both
  // columns and all three rows start inside it.
  return {b.build(), {255, 255, 255}, 400, 300, 640, 400};
}

}  // namespace

// The sentence arguments after the text are the start's distance left of the box, then the box's
// width and height. Each size appears once per theme, which keeps the generated scene names
// distinct.
std::vector<SmartScene> smart_scenes() {
  const cv::Vec3b white{255, 255, 255};
  return {smart_sentence("Choose where the downloaded files are kept", 100, 100, 50, white, kInk),
          smart_sentence("Show hidden files and folders in the explorer sidebar", 100, 100, 50, kDark, kLight),
          smart_sentence("Choose where the downloaded files are kept and how long the browser should remember them",
                         340, 200, 100, white, kInk),
          smart_sentence("Show hidden files and folders in the explorer sidebar panel", 200, 200, 100, kDark, kLight),
          smart_list()};
}

// Several groups can share a kind, so the kind does not identify a group. The first two entries
// must keep the same content as benchmark_scenes(), which builds its list separately.
std::vector<BenchGroup> benchmark_groups() {
  return {
      {"English UI", BenchGroup::english, english_ui()},
      {"mixed Chinese/English", BenchGroup::mixed, mixed_lines()},
      {"grey on grey 11 px", BenchGroup::hard,
       {grey_on_grey("grey on grey 640x300", 640,
                     {"Last synced five minutes ago", "Disabled while the device is offline",
                      "No items match your search", "Optional: add a short description",
                      "Changes are saved automatically", "Available after the next restart",
                      "Drag files here to upload them", "This option is managed by your organization"}),
        grey_on_grey("grey on grey 400x300", 400,
                     {"Not signed in", "Sync is paused", "Updated two days ago", "Unavailable offline",
                      "Press Enter to confirm", "Limited to ten items", "Waiting for network",
                      "No recent documents"})}},
      {"white on colour", BenchGroup::english, {white_on_colour()}},
      {"link blue", BenchGroup::english, {link_blue()}},
      {"9-10 px text", BenchGroup::hard, {small_print()}},
      {"mixed 11 px", BenchGroup::mixed, {mixed_small()}},
      {"two-column list", BenchGroup::english, {two_column_list()}},
      {"names and dictionary words", BenchGroup::english, {names_and_words()}},
  };
}

std::vector<Scene> benchmark_scenes() {
  std::vector<Scene> scenes = english_ui();
  // The vector returned by mixed_lines() lives until the loop ends, so its scenes can be moved out
  // rather than copied.
  for (Scene& scene : mixed_lines()) scenes.push_back(std::move(scene));
  return scenes;
}

// ---- Strips of the small boxes and the words Tesseract is least sure of ----

namespace {

SmartScene smart_strip(const std::string& name, const char* text, int before, int px, cv::Vec3b ink, int box_width,
                       int box_height) {
  const cv::Vec3b white{255, 255, 255};
  SceneBuilder b(name, 1280, 800, white);
  b.label(text, 640 - box_width / 2 - before, 600, px, ink);
  return {b.build(), white, box_width, box_height, 640, 600 + px / 2};
}

Scene least_sure_mixed() {
  SceneBuilder b("mixed 10-11 px search 400x300", 400, 300, kWindow);
  const char* rows[] = {"搜索 Search  替换 Replace", "查找 Find  下一个 Next", "文件 File  编辑 Edit"};
  int y = 20;
  for (const char* text : rows) {
    b.row().label(text, 14, y, 11, kInk, kCjkFont);
    y += 48;
  }
  // At 10 px the engine reads the second pair of ideographs as symbols.
  b.row().label("搜索 Search  替换 Replace", 14, y, 10, kInk, kCjkFont);
  return b.build(true);
}

Scene least_sure_small() {
  SceneBuilder b("10 px words 400x300", 400, 300, {255, 255, 255});
  const char* rows[] = {"Learn", "Learn more", "Learn about keyboard shortcuts", "Dismiss"};
  int y = 16;
  for (const char* text : rows) {
    b.row().label(text, 16, y, 10, kInk);
    y += 40;
  }
  // In this face at 10 px, "rn" looks like "m".
  b.row().label("Learn", 16, 172, 10, kInk, "Nimbus Sans").label("Learn more", 120, 172, 10, kInk, "Nimbus Sans");
  b.fill({0, 200, 400, 30}, {0, 120, 215}).row().label("Always show this dialog", 16, 207, 13, {255, 255, 255});
  b.fill({0, 250, 400, 30}, {0, 99, 177}).row().label("Show this message again", 16, 257, 13, {255, 255, 255});
  return b.build();
}

}  // namespace

std::vector<SmartScene> smart_strip_scenes() {
  const cv::Vec3b grey{196, 196, 196};
  return {smart_strip("smart 100x50 URL", "https://intranet.example.com/projects/quarterly-reports/2026/summary.pdf",
                      150, 12, kInk, 100, 50),
          smart_strip("smart 100x50 light grey", "Search settings and preferences", 60, 13, grey, 100, 50)};
}

SmartScene smart_small_sentence() {
  return smart_strip("smart 200x100 13 px sentence",
                     "Choose where the downloaded files are kept and how long the browser should remember them", 300,
                     13, kInk, 200, 100);
}

std::vector<BenchGroup> least_sure_word_groups() {
  return {{"least-sure mixed 10-11 px", BenchGroup::mixed, {least_sure_mixed()}},
          {"least-sure 10 px, white on blue", BenchGroup::hard, {least_sure_small()}}};
}

}  // namespace qv::test
