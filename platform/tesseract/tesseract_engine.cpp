#include "platform/tesseract/tesseract_engine.h"

#include "platform/tesseract/panel_normalise.h"

#include <tesseract/resultiterator.h>

#include <chrono>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace qv::platform {
namespace {

constexpr const char* kLanguages = "chi_sim+eng";
constexpr double kUpscale = 2.0;  // screen glyphs are small for the LSTM models; boxes are mapped back
constexpr int kUpscaledDpi = 144;
constexpr double kMidGrey = 128.0;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Grey, inverted when mostly dark (dense light text on a dark screen may fill more than a panel's share), dark
// text on white in every panel, upscaled. Tesseract's local (Sauvola) thresholding copes with the rest.
cv::Mat prepare(const cv::Mat& bgr) {
  cv::Mat grey;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  if (cv::mean(grey)[0] < kMidGrey) grey = 255 - grey;
  const cv::Mat text = normalise_panels(grey);
  cv::Mat scaled;
  cv::resize(text, scaled, cv::Size(), kUpscale, kUpscale, cv::INTER_CUBIC);
  return scaled;
}

}  // namespace

TesseractEngine::~TesseractEngine() {
  std::lock_guard lock(_mutex);
  _api.End();
}

bool TesseractEngine::init(std::string& error) {
  std::lock_guard lock(_mutex);
  // Without this Tesseract writes its diagnostics ("Empty page!!", resolution guesses) to the console.
  _api.SetVariable("debug_file", "/dev/null");
  if (_api.Init(nullptr, kLanguages, tesseract::OEM_LSTM_ONLY) != 0) {
    error = std::string("Tesseract could not load the language data \"") + kLanguages + "\"";
    return false;
  }
  _api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  _api.SetVariable("thresholding_method", "2");  // Sauvola: local thresholds for mixed backgrounds
  return true;
}

OcrOutput TesseractEngine::recognize(const cv::Mat& bgr) {
  if (bgr.empty()) return {};
  if (bgr.type() != CV_8UC3) throw std::invalid_argument("OCR input must be an 8-bit B, G, R image");
  OcrOutput out;
  auto start = Clock::now();
  const cv::Mat image = prepare(bgr);
  out.timings.push_back(seconds_since(start));

  std::lock_guard lock(_mutex);
  start = Clock::now();
  _api.SetImage(image.data, image.cols, image.rows, 1, static_cast<int>(image.step));
  _api.SetSourceResolution(kUpscaledDpi);
  const int failed = _api.Recognize(nullptr);
  out.timings.push_back(seconds_since(start));
  if (failed) {
    _api.Clear();
    throw std::runtime_error("Tesseract recognition failed");
  }
  start = Clock::now();
  out.items = _read_lines(kUpscale);
  _api.Clear();
  out.timings.push_back(seconds_since(start));
  return out;
}

std::vector<OcrItem> TesseractEngine::_read_lines(double scale) {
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

std::string TesseractEngine::name() const { return std::string("Tesseract ") + tesseract::TessBaseAPI::Version(); }

std::string TesseractEngine::runtime() const { return std::string("LSTM, ") + kLanguages; }

std::shared_ptr<OcrEngine> create_ocr_engine(std::string& error) {
  try {
    auto engine = std::make_shared<TesseractEngine>();
    if (!engine->init(error)) return nullptr;
    return engine;
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace qv::platform
