#pragma once
// A small pool of Tesseract instances behind the OCR engine interface, one instance per thread. Each picture is
// cut into bands of text (never through a line) that the instances recognise side by side; the lines come back
// top to bottom. The first instance is loaded at creation and stays; the others load on their own threads when
// work comes and are let go after a while without work, so an idle program keeps the memory of one.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ocr_engine.h"
#include "platform/tesseract/tesseract_reader.h"
#include "platform/tesseract/text_bands.h"

namespace qv::platform {

class TesseractPool : public OcrEngine {
 public:
  // `size` instances at most (at least one); helpers unload after `idle` without work. Null, with `error` set,
  // when the first instance cannot be loaded.
  static std::shared_ptr<TesseractPool> create(int size, std::chrono::milliseconds idle, std::string& error);
  // As many instances as the cores allow, four at most.
  static int default_size();
  ~TesseractPool() override;

  OcrOutput recognize(const cv::Mat& bgr) override;
  // Loads the instances that are not loaded; unused, they unload again after the idle time.
  void warm_up() override { _wake_helpers(); }
  std::string name() const override { return TesseractReader::name(); }
  std::string runtime() const override { return TesseractReader::runtime(); }
  int size() const { return static_cast<int>(_threads.size()); }

 private:
  using Job = std::packaged_task<std::vector<OcrItem>(TesseractReader&)>;
  TesseractPool(int size, std::chrono::milliseconds idle);
  bool _start_first(std::string& error);
  void _wake_helpers();
  void _helper(size_t slot);
  // Runs queued jobs until the pool stops or, unless `stays`, until none came for the idle time.
  void _serve(TesseractReader& reader, bool stays);
  std::vector<std::future<std::vector<OcrItem>>> _submit(const cv::Mat& grey, const std::vector<TextBand>& bands);

  const std::chrono::milliseconds _idle;
  std::mutex _mutex;  // guards the queue, the stop flag and each slot's `running`
  std::condition_variable _work;
  std::deque<Job> _jobs;
  bool _stopping = false;
  std::vector<bool> _running;
  std::mutex _slots;  // serialises starting and joining the helper threads
  std::vector<std::thread> _threads;
};

}  // namespace qv::platform
