#pragma once
// The hover worker: one background thread that turns each resting pointer position into a display, through the
// interaction layer or the result window.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "settings/config.h"
#include "hover/box_digest.h"
#include "hover/hover_ports.h"
#include "hover/hover_state.h"
#include "hover/hover_trigger.h"
#include "hover/overlay_line.h"

namespace qv {

struct HoverWorkerParts {
  Config& config;
  HoverState& state;
  HoverTrigger& trigger;
  HoverCapture& capture;
  const HoverOcr& ocr;
  const HoverTranslator& translator;
  HoverDisplay& display;
};

class HoverWorker {
 public:
  explicit HoverWorker(HoverWorkerParts parts);
  // Starts the thread; it runs until `stop`, which does not wait for a job under way.
  void start();
  void stop() { _running = false; }

  void _translate_worker();
  // One turn of the loop: a cancel, a request taken (waiting at most `wait`) and served, or nothing.
  void _turn(std::chrono::milliseconds wait = std::chrono::milliseconds(100));

 private:
  // What a job leaves behind once its results are on screen.
  struct Outcome {
    std::string digest;
    std::optional<ContentSignature> shown;
    bool protect = false;
    bool filled = false;  // the result window was filled: counts for the stats refresh
  };

  struct TruncationBand {
    int left;  // image column where the recognised span starts
    int width;
  };

  void _job(Point p, std::uint64_t ticket);
  TruncationBand _band(const CaptureResult& cap) const;
  // False when the job was cancelled: it leaves nothing behind.
  bool _run(Point p, std::uint64_t ticket, Outcome& out);
  void _commit(std::uint64_t ticket, const Outcome& out);
  void _end_of_job(bool retry_last);
  void _interaction_path(const std::vector<OcrLine>& lines, const CaptureResult& cap, TruncationBand band,
                         std::uint64_t ticket, Outcome& out);
  void _result_window_path(const std::vector<OcrLine>& lines, const CaptureResult& cap, TruncationBand band,
                           std::uint64_t ticket, Outcome& out);
  std::vector<OcrLine> _recognise(const CaptureResult& cap, std::uint64_t ticket, bool& failed);
  // Runs `fn` on the UI thread unless the job's results were retired meanwhile.
  void _post_if_current(std::uint64_t ticket, std::function<void()> fn);
  void _post_indicator(const std::string& stage, std::uint64_t ticket);

  HoverWorkerParts p_;
  std::atomic<bool> _running{true};
  DuplicateCheck _duplicates;
  int _stats_counter = 0;  // UI thread
  std::thread _thread;
};

}  // namespace qv
