#include "platform/tesseract/tesseract_reader.h"

#include <omp.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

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
  constexpr auto level = tesseract::RIL_TEXTLINE;
  do {
    int left, top, right, bottom;
    if (!it->BoundingBox(level, &left, &top, &right, &bottom)) continue;
    std::unique_ptr<char[]> text(it->GetUTF8Text(level));
    if (!text) continue;
    const double l = left / scale, t = top / scale, r = right / scale, b = bottom / scale;
    items.push_back({{{l, t}, {r, t}, {r, b}, {l, b}}, text.get(), it->Confidence(level) / 100.0});
  } while (it->Next(level));
  return items;
}

std::string TesseractReader::name() { return std::string("Tesseract ") + tesseract::TessBaseAPI::Version(); }

std::string TesseractReader::runtime() { return std::string("LSTM, ") + kLanguages; }

}  // namespace qv::platform
