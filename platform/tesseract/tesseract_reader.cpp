#include "platform/tesseract/tesseract_reader.h"

#include <omp.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/tesseract/unsure_symbols.h"
#include "platform/tesseract/word_runs.h"

namespace qv::platform {
namespace {

constexpr const char* kLanguages = "chi_sim+eng";
constexpr int kDpi = 72;  // screen text; doubled with a 2x upscale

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
  cv::Mat image = grey;
  if (scale != 1.0) cv::resize(grey, image, cv::Size(), scale, scale, cv::INTER_CUBIC);
  _api.SetImage(image.data, image.cols, image.rows, 1, static_cast<int>(image.step));
  _api.SetSourceResolution(static_cast<int>(kDpi * scale));
  if (_api.Recognize(nullptr) != 0) {
    _api.Clear();
    throw std::runtime_error("Tesseract recognition failed");
  }
  std::vector<OcrItem> items = _read_lines(scale);
  _api.Clear();
  return items;
}

std::vector<OcrItem> TesseractReader::_read_lines(double scale) {
  std::vector<OcrItem> items;
  std::unique_ptr<tesseract::ResultIterator> it(_api.GetIterator());
  if (!it) return items;
  std::vector<LineWord> words;
  int line_height = 0;
  do {
    if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      int l, t, r, b;
      line_height = it->BoundingBox(tesseract::RIL_TEXTLINE, &l, &t, &r, &b) ? b - t : 0;
    }
    int left, top, right, bottom;
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    if (text && *text.get() && it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
      words.push_back({text.get(), left, top, right, bottom, it->Confidence(tesseract::RIL_WORD) / 100.0,
                       it->BlanksBeforeWord() > 0});
    if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD)) {
      drop_unsure_symbols(words);
      for (OcrItem& item : word_runs(words, line_height, scale)) items.push_back(std::move(item));
      words.clear();
    }
  } while (it->Next(tesseract::RIL_WORD));
  drop_unsure_symbols(words);
  for (OcrItem& item : word_runs(words, line_height, scale)) items.push_back(std::move(item));
  return items;
}

std::string TesseractReader::name() { return std::string("Tesseract ") + tesseract::TessBaseAPI::Version(); }

std::string TesseractReader::runtime() { return std::string("LSTM, ") + kLanguages; }

}  // namespace qv::platform
