#include "platform/tesseract/tesseract_reader.h"

#include <omp.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace qv::platform {
namespace {

constexpr const char* kLanguages = "chi_sim+eng";
constexpr int kDpi = 72;  // screen text; doubled with a 2x upscale
constexpr double kSecondScale = 2.0;  // of a line read again

// Some of Tesseract's parameters ("debug_file" among them) are process globals that loading and unloading an
// instance write: instances of the pool load and unload one at a time.
std::mutex& instance_lifetime_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

TesseractReader::~TesseractReader() {
  std::lock_guard lock(instance_lifetime_lock());
  _api.End();
}

bool TesseractReader::init(std::string& error) {
  std::lock_guard lock(instance_lifetime_lock());
  // Without this Tesseract writes its diagnostics ("Empty page!!", resolution guesses) to the console. The
  // setting is process-wide and read by the instances as they work: written once, before the first works.
  static std::once_flag quiet;
  std::call_once(quiet, [this] { _api.SetVariable("debug_file", "/dev/null"); });
  if (_api.Init(nullptr, kLanguages, tesseract::OEM_LSTM_ONLY) != 0) {
    error = std::string("Tesseract could not load the language data \"") + kLanguages + "\"";
    return false;
  }
  // Tesseract's own global thresholding: its local (Sauvola) one breaks grey text on grey panels into fragments.
  _api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  return true;
}

std::vector<OcrItem> TesseractReader::read(const cv::Mat& grey, double scale) {
  // Tesseract's LSTM opens OpenMP teams per step; on a busy machine their spinning threads cost several times the
  // work itself, and the pool already spreads whole bands over the cores. Keep this thread's recognitions serial.
  omp_set_max_active_levels(0);
  std::vector<OcrItem> items;
  for (EngineLine& line : _recognize(grey, scale, cv::INTER_CUBIC, true)) {
    if (const auto box = second_reading_box(line.words, line.height))
      line.words = take_second_reading(line.words, _read_again(grey, scale, *box));
    drop_unsure_symbols(line.words);
    for (OcrItem& item : word_runs(line.words, line.height, scale)) items.push_back(std::move(item));
  }
  return items;
}

std::vector<TesseractReader::EngineLine> TesseractReader::_recognize(const cv::Mat& grey, double scale,
                                                                     int interpolation, bool with_gaps) {
  cv::Mat image = grey;
  if (scale != 1.0) cv::resize(grey, image, cv::Size(), scale, scale, interpolation);
  _api.SetImage(image.data, image.cols, image.rows, 1, static_cast<int>(image.step));
  _api.SetSourceResolution(static_cast<int>(kDpi * scale));
  const std::vector<LayoutGap> gaps = with_gaps ? _layout_gaps() : std::vector<LayoutGap>{};
  if (_api.Recognize(nullptr) != 0) {
    _api.Clear();
    throw std::runtime_error("Tesseract recognition failed");
  }
  std::vector<EngineLine> lines = _lines(gaps);
  _api.Clear();
  return lines;
}

// The word gaps of the engine's layout, before recognition joins the words of a line for its line recognizer. The
// language tried first for a line is the one that won the line before, so a picture's first lines are read by the
// Chinese model, whose reading of English text joins words a narrow space apart ("Waitforthe"); the layout saw
// those spaces. Recognition reuses this layout: it costs no second analysis.
std::vector<LayoutGap> TesseractReader::_layout_gaps() {
  std::vector<LayoutGap> gaps;
  std::unique_ptr<tesseract::PageIterator> it(_api.AnalyseLayout(false));
  if (!it) return gaps;
  bool line_started = false;
  int t0 = 0, r0 = 0, b0 = 0;  // the word before
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) line_started = false;
    int l, t, r, b;
    if (!it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) continue;
    if (line_started && l > r0) gaps.push_back({r0, l, std::min(t0, t), std::max(b0, b)});
    t0 = t, r0 = r, b0 = b;
    line_started = true;
  } while (it->Next(tesseract::RIL_WORD));
  return gaps;
}

namespace {

std::vector<Glyph> word_glyphs(const tesseract::ResultIterator& word) {
  std::vector<Glyph> glyphs;
  tesseract::ResultIterator it(word);
  do {
    int left, top, right, bottom;
    std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_SYMBOL));
    if (text && it.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
      glyphs.push_back({text.get(), left, right});
  } while (!it.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) && it.Next(tesseract::RIL_SYMBOL));
  return glyphs;
}

}  // namespace

std::vector<TesseractReader::EngineLine> TesseractReader::_lines(const std::vector<LayoutGap>& gaps) {
  std::vector<EngineLine> lines;
  std::unique_ptr<tesseract::ResultIterator> it(_api.GetIterator());
  if (!it) return lines;
  do {
    if (lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      int l, t, r, b;
      lines.push_back({{}, it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b) ? b - t : 0});
    }
    int left, top, right, bottom;
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    if (!text || !*text.get() || !it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
    std::vector<LineWord>& words = lines.back().words;
    words.push_back({text.get(), left, top, right, bottom, it->Confidence(tesseract::RIL_WORD) / 100.0,
                     it->BlanksBeforeWord() > 0});
    if (gaps.empty()) continue;
    const std::vector<Glyph> glyphs = word_glyphs(*it);
    // Kept only when the glyphs spell the word, so that the offsets fall where they are meant to.
    std::string spelt;
    for (const Glyph& g : glyphs) spelt += g.text;
    if (spelt == words.back().text) words.back().joined_gaps = joined_gaps(glyphs, top, bottom, gaps);
  } while (it->Next(tesseract::RIL_WORD));
  return lines;
}

// `box` (pixels of the first reading) of `grey`, with a margin, read again as one line at twice its size with
// bilinear interpolation: its softer edges keep apart the strokes of small ideographs that the cubic upscale runs
// into blocks ("替" at 10 px). Words in pixels of the first reading; none when the second reading fails.
std::vector<LineWord> TesseractReader::_read_again(const cv::Mat& grey, double scale, const PixelBox& box) {
  const int margin = static_cast<int>((box.bottom - box.top) / scale / 4) + 2;
  const auto at = [&](int v, int by) { return static_cast<int>(v / scale) + by; };
  const cv::Rect crop = cv::Rect(cv::Point(at(box.left, -margin), at(box.top, -margin)),
                                 cv::Point(at(box.right, margin), at(box.bottom, margin))) &
                        cv::Rect(0, 0, grey.cols, grey.rows);
  std::vector<LineWord> words;
  if (crop.empty()) return words;
  _api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  try {
    for (EngineLine& again : _recognize(grey(crop), kSecondScale, cv::INTER_LINEAR, false))
      for (LineWord& w : again.words) words.push_back(w);
  } catch (const std::exception&) {
    words.clear();  // the first reading stands
  }
  _api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  const auto back = [&](int v, int origin) { return static_cast<int>((origin + v / kSecondScale) * scale); };
  for (LineWord& w : words) {
    w.left = back(w.left, crop.x);
    w.right = back(w.right, crop.x);
    w.top = back(w.top, crop.y);
    w.bottom = back(w.bottom, crop.y);
  }
  return words;
}

std::string TesseractReader::name() { return std::string("Tesseract ") + tesseract::TessBaseAPI::Version(); }

std::string TesseractReader::runtime() { return std::string("LSTM, ") + kLanguages; }

}  // namespace qv::platform
