#pragma once
// The hover worker: one background thread that turns each resting pointer position into a display, through the
// interaction layer or the result window.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/config.h"
#include "hover/box_digest.h"
#include "hover/hover_overlay.h"
#include "hover/hover_state.h"
#include "hover/hover_trigger.h"
#include "hover/overlay_line.h"
#include "hover/stage_indicator.h"
#include "recognition/capture_around_mouse.h"
#include "recognition/recognizer.h"
#include "translation/line_translator.h"
#include "translation/text_translator.h"

namespace qv {

// The main window's status operations, run on the UI thread.
struct HoverPanel {
  std::function<void()> show_recognizing;
  std::function<void()> show_translate_idle;
  std::function<void(const std::string&)> update_stats;
};

struct HoverWorkerParts {
  Config& config;
  HoverState& state;
  HoverTrigger& trigger;
  ScreenCapture& capture;
  const Recognizer& recognizer;
  const LineTranslator& line_front;
  const TextTranslator& translator;
  std::shared_ptr<tk::Interp> tk;
  HoverOverlay& overlay;
  StageIndicator& indicator;
  HoverPanel panel;
  // The interaction path: hands the job's lines and the capture's screen origin to a new layer.
  std::function<void(const std::vector<OverlayLine>&, int, int)> show_interact_layer;
};

class HoverWorker {
 public:
  explicit HoverWorker(HoverWorkerParts parts);
  // Starts the thread; it runs until `stop`, which does not wait for a job under way.
  void start();
  void stop() { _running = false; }

  void _translate_worker();

 private:
  void _job(Point p);
  void _end_of_job();
  void _interaction_path(const std::vector<OcrLine>& lines, const CaptureResult& cap, std::uint64_t ticket);
  void _result_window_path(const std::vector<OcrLine>& lines, const CaptureResult& cap, std::uint64_t ticket);
  std::vector<OcrLine> _recognise(const CaptureResult& cap, bool& failed);
  // Runs `fn` on the UI thread unless the job's results were retired meanwhile.
  void _post_if_current(std::uint64_t ticket, std::function<void()> fn);
  void _post_indicator(const std::string& stage, std::uint64_t ticket);
  void _post_indicator_hide();
  void _post_panel(const std::function<void()>& fn);

  HoverWorkerParts p_;
  std::atomic<bool> _running{true};
  DuplicateCheck _duplicates;
  int _stats_counter = 0;
  std::thread _thread;
};

}  // namespace qv
