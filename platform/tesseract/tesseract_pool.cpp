/*
 * Turns one picture into a row of jobs and gathers their results in order. The calling thread
 * prepares the page, plans the bands, queues one job per band and then blocks on the futures,
 * while the pool's threads take jobs from a shared queue, each with a reader of its own. `_mutex`
 * covers the queue and flags for short moments, and `_slots` is held across thread starts and
 * joins; where both are needed, `_slots` is taken first.
 */
#include "platform/tesseract/tesseract_pool.h"

#include <malloc.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <opencv2/core/utility.hpp>

#include "platform/tesseract/tesseract_engine.h"

namespace qv::platform {
namespace {

constexpr int kMaxSize = 4;

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

std::shared_ptr<TesseractPool> TesseractPool::create(int size, std::chrono::milliseconds idle, std::string& error) {
  // The pool is the parallelism: OpenCV's own threads would only compete with it on images this small.
  cv::setNumThreads(1);
  // At least one slot must exist, because `_start_first` uses slot 0 unconditionally.
  std::shared_ptr<TesseractPool> pool(new TesseractPool(std::max(size, 1), idle));
  if (!pool->_start_first(error)) return nullptr;
  return pool;
}

// `hardware_concurrency` may return 0 when the count is unknown, which becomes 1; 16 cores give 4.
int TesseractPool::default_size() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxSize);
}

// Neither vector is resized afterwards, so slot numbers stay valid and `size()` needs no lock.
// `_running` packs its flags into shared words, so even different slots need `_mutex` once threads
// run.
TesseractPool::TesseractPool(int size, std::chrono::milliseconds idle)
    : _idle(idle), _running(static_cast<size_t>(size), false), _threads(static_cast<size_t>(size)) {}

// Queued jobs still run before the threads end, since `_serve` leaves on stopping only when the
// queue is empty. The flag is set before `_slots` is taken, so a concurrent `_wake_helpers` starts
// no further threads after seeing it.
TesseractPool::~TesseractPool() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _work.notify_all();
  std::lock_guard slots(_slots);
  for (std::thread& t : _threads) {
    if (t.joinable()) t.join();
  }
}

bool TesseractPool::_start_first(std::string& error) {
  std::promise<std::optional<std::string>> loaded;  // none: ready
  auto result = loaded.get_future();
  _running[0] = true;
  // The thread owns the promise: the creator may go on (and drop its frame) as soon as the value is set.
  _threads[0] = std::thread([this, loaded = std::move(loaded)]() mutable {
    TesseractReader reader;
    std::string e;
    bool ok = false;
    try {
      ok = reader.init(e);
    } catch (const std::exception& ex) {
      e = ex.what();
    }
    // A failed load sends a string even if it is empty, so failure is told by the optional having
    // a value, not by its text.
    loaded.set_value(ok ? std::nullopt : std::optional<std::string>(e));
    if (ok) _serve(reader, true);
  });
  const auto failure = result.get();
  if (failure) error = *failure;
  return !failure;
}

// The inner block destroys the reader before memory is trimmed and the slot is marked free, so a
// replacement thread never overlaps with this slot's old instance.
void TesseractPool::_helper(size_t slot) {
  {
    TesseractReader reader;
    std::string error;
    bool ok = false;
    try {
      ok = reader.init(error);
    } catch (const std::exception&) {
    }
    // A helper that cannot load leaves the work to the others.
    if (ok) _serve(reader, false);
  }
  malloc_trim(0);  // hand the unloaded instance's memory back, so the idle program is as small as before
  std::lock_guard lock(_mutex);
  _running[slot] = false;
}

void TesseractPool::_serve(TesseractReader& reader, bool stays) {
  std::unique_lock lock(_mutex);
  const auto ready = [this] { return _stopping || !_jobs.empty(); };
  while (true) {
    if (stays) _work.wait(lock, ready);
    else if (!_work.wait_for(lock, _idle, ready)) return;
    if (_jobs.empty()) return;  // stopping
    Job job = std::move(_jobs.front());
    _jobs.pop_front();
    // Recognition runs unlocked so that other threads can take bands meanwhile; the wait at the
    // top of the loop needs the lock again.
    lock.unlock();
    job(reader);  // an exception goes to the caller's future
    lock.lock();
  }
}

void TesseractPool::_wake_helpers() {
  std::lock_guard slots(_slots);
  for (size_t i = 1; i < _threads.size(); ++i) {
    {
      std::lock_guard lock(_mutex);
      // A helper that is still unloading counts as running and is passed over; the first instance
      // serves the queue regardless.
      if (_running[i] || _stopping) continue;
      _running[i] = true;
    }
    if (_threads[i].joinable()) _threads[i].join();  // it has unloaded and is ending
    _threads[i] = std::thread([this, i] { _helper(i); });
  }
}

std::vector<std::future<std::vector<OcrItem>>> TesseractPool::_submit(const cv::Mat& grey,
                                                                       const std::vector<TextBand>& bands) {
  std::vector<std::future<std::vector<OcrItem>>> results;
  {
    std::lock_guard lock(_mutex);
    for (const TextBand& band : bands) {
      // The row range shares the page's pixels instead of copying them, and its row 0 is page row
      // `band.top`.
      Job job([rows = grey.rowRange(band.top, band.bottom), scale = band.scale](TesseractReader& reader) {
        return reader.read(rows, scale);
      });
      results.push_back(job.get_future());
      _jobs.push_back(std::move(job));
    }
  }
  _work.notify_all();
  return results;
}

OcrOutput TesseractPool::recognize(const cv::Mat& bgr) {
  if (bgr.empty()) return {};
  if (bgr.type() != CV_8UC3) throw std::invalid_argument("OCR input must be an 8-bit B, G, R image");
  OcrOutput out;
  auto start = Clock::now();
  const cv::Mat grey = prepare_page(bgr);
  const std::vector<TextBand> bands = plan_text_bands(grey, size());
  out.timings.push_back(seconds_since(start));

  start = Clock::now();
  // A single band is left to the first instance, so small pages load no helpers.
  if (bands.size() > 1) _wake_helpers();
  auto results = _submit(grey, bands);
  std::vector<std::vector<OcrItem>> lines;
  std::exception_ptr failure;
  for (auto& r : results) {  // every band is waited for: each reads `grey`
    try {
      lines.push_back(r.get());
    } catch (...) {
      if (!failure) failure = std::current_exception();
      lines.emplace_back();
    }
  }
  out.timings.push_back(seconds_since(start));
  if (failure) std::rethrow_exception(failure);

  start = Clock::now();
  for (size_t b = 0; b < bands.size(); ++b) {
    for (OcrItem& item : lines[b]) {
      // Boxes come back relative to their band: with a band top of 120, a corner at y 15.5 becomes
      // 135.5.
      for (cv::Point2d& p : item.box) p.y += bands[b].top;
      out.items.push_back(std::move(item));
    }
  }
  out.timings.push_back(seconds_since(start));
  return out;
}

}  // namespace qv::platform
