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

std::shared_ptr<TesseractPool> TesseractPool::create(int size, std::chrono::milliseconds idle, std::string& error,
                                                     bool first_stays) {
  // The pool is the parallelism: OpenCV's own threads would only compete with it on images this small.
  cv::setNumThreads(1);
  std::shared_ptr<TesseractPool> pool(new TesseractPool(std::max(size, 1), idle, first_stays));
  if (!pool->_start_first(error)) return nullptr;
  return pool;
}

// `hardware_concurrency` may return 0 when the count is unknown, which becomes 1; 16 cores give 4.
int TesseractPool::default_size() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxSize);
}

TesseractPool::TesseractPool(int size, std::chrono::milliseconds idle, bool first_stays)
    : _idle(idle), _first_stays(first_stays), _wanted(static_cast<size_t>(size)),
      _running(static_cast<size_t>(size), false), _threads(static_cast<size_t>(size)) {}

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
  Loaded loaded;
  auto result = loaded.get_future();
  _running[0] = true;
  // The thread owns the promise: the creator may go on (and drop its frame) as soon as the value is set.
  _threads[0] = std::thread([this, loaded = std::move(loaded)]() mutable { _instance(0, &loaded); });
  const auto failure = result.get();
  if (failure) error = *failure;
  return !failure;
}

void TesseractPool::_instance(size_t slot, Loaded* loaded) {
  {
    TesseractReader reader;
    std::string error;
    bool ok = false;
    try {
      ok = reader.init(error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (loaded) loaded->set_value(ok ? std::nullopt : std::optional<std::string>(error));
    if (ok) {
      _serve(reader, slot, slot == 0 && _first_stays);
    } else {
      _give_up(slot);
    }
  }
  malloc_trim(0);  // hand the unloaded instance's memory back, so the idle program is as small as before
}

void TesseractPool::_serve(TesseractReader& reader, size_t slot, bool stays) {
  std::unique_lock lock(_mutex);
  const auto ready = [this] { return _stopping || !_jobs.empty(); };
  while (true) {
    if (stays) _work.wait(lock, ready);
    else _work.wait_for(lock, _idle, ready);
    if (_jobs.empty()) break;  // idle for the whole time, or stopping
    Job job = std::move(_jobs.front());
    _jobs.pop_front();
    lock.unlock();
    job(reader);  // an exception goes to the caller's future
    lock.lock();
  }
  _running[slot] = false;
}

void TesseractPool::_give_up(size_t slot) {
  std::deque<Job> orphans;
  {
    std::lock_guard lock(_mutex);
    _running[slot] = false;
    if (std::none_of(_running.begin(), _running.end(), [](bool r) { return r; })) orphans.swap(_jobs);
  }
  // Dropped unrun, each job's caller gets a broken promise instead of its lines.
}

int TesseractPool::running() const {
  std::lock_guard lock(_mutex);
  return static_cast<int>(std::count(_running.begin(), _running.end(), true));
}

void TesseractPool::_wake(size_t count) {
  std::lock_guard slots(_slots);
  for (size_t i = 0; i < std::min(count, _threads.size()); ++i) {
    {
      std::lock_guard lock(_mutex);
      if (_running[i] || _stopping) continue;
      _running[i] = true;
    }
    if (_threads[i].joinable()) _threads[i].join();  // it has unloaded and is ending
    _threads[i] = std::thread([this, i] { _instance(i, nullptr); });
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
  _wanted = bands.size();
  // Queued before the instances are woken: one that is just leaving for want of work sees them, or has marked
  // its slot free so that it is started again.
  auto results = _submit(grey, bands);
  _wake(bands.size());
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
      for (cv::Point2d& p : item.box) p.y += bands[b].top;
      out.items.push_back(std::move(item));
    }
  }
  out.timings.push_back(seconds_since(start));
  return out;
}

}  // namespace qv::platform
