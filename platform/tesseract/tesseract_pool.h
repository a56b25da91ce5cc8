#pragma once
// A small pool of Tesseract instances behind the OCR engine interface, one instance per thread. Each picture is
// cut into bands of text (never through a line) that the instances recognise side by side; the lines come back
// top to bottom. The first instance is loaded at creation and, unless told otherwise, stays; the others load on
// their own threads when a picture has bands for them and are let go after a while without work, so an idle
// program keeps the memory of one. Each instance holds about 60 MB.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ocr_engine.h"
#include "platform/tesseract/tesseract_reader.h"
#include "platform/tesseract/text_bands.h"

namespace qv::platform {

class TesseractPool : public OcrEngine {
 public:
  // `size` instances at most (at least one); helpers, and the first one too unless `first_stays`, unload after
  // `idle` without work. Null, with `error` set, when the first instance cannot be loaded.
  static std::shared_ptr<TesseractPool> create(int size, std::chrono::milliseconds idle, std::string& error,
                                               bool first_stays = true);
  // As many instances as the cores allow, four at most.
  static int default_size();
  ~TesseractPool() override;

  OcrOutput recognize(const cv::Mat& bgr) override;
  // Loads as many instances as the last picture had bands (all before the first picture); unused, they unload
  // again after the idle time.
  void warm_up() override { _wake(_wanted); }
  std::string name() const override { return TesseractReader::name(); }
  std::string runtime() const override { return TesseractReader::runtime(); }
  int size() const { return static_cast<int>(_threads.size()); }
  // Instances loading or serving now (each on a thread of its own).
  int running() const;

 private:
  using Job = std::packaged_task<std::vector<OcrItem>(TesseractReader&)>;
  using Loaded = std::promise<std::optional<std::string>>;  // none: ready; else the error
  TesseractPool(int size, std::chrono::milliseconds idle, bool first_stays);
  bool _start_first(std::string& error);
  // Starts the instances of the first `count` slots that are not running.
  void _wake(size_t count);
  // The thread of one slot: loads an instance, tells `loaded` (if any) how that went, serves, unloads.
  void _instance(size_t slot, Loaded* loaded);
  // Runs queued jobs until the pool stops or, unless `stays`, until none came for the idle time; the slot is
  // marked free in the same hold of the lock in which it saw no work, so no job is left without a server.
  void _serve(TesseractReader& reader, size_t slot, bool stays);
  // A slot whose instance could not load: when no other runs, the queued jobs fail rather than wait forever.
  void _give_up(size_t slot);
  std::vector<std::future<std::vector<OcrItem>>> _submit(const cv::Mat& grey, const std::vector<TextBand>& bands);

  const std::chrono::milliseconds _idle;
  const bool _first_stays;
  std::atomic<size_t> _wanted;  // bands of the last picture
  mutable std::mutex _mutex;  // guards the queue, the stop flag and each slot's `running`
  std::condition_variable _work;
  std::deque<Job> _jobs;
  bool _stopping = false;
  std::vector<bool> _running;
  std::mutex _slots;  // serialises starting and joining the helper threads
  std::vector<std::thread> _threads;
};

}  // namespace qv::platform
