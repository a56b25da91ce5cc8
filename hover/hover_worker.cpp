#include "hover/hover_worker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "common/clock.h"
#include "common/exception_name.h"
#include "hover/latch.h"
#include "hover/line_filter.h"
#include "hover/nearest_line.h"
#include "translation/clean_display.h"

namespace qv {
namespace {

// A UI thread busy for longer (a range mark recognising) only delays what the next job compares against.
constexpr std::chrono::milliseconds kCommitWait{2000};

}  // namespace

HoverWorker::HoverWorker(HoverWorkerParts parts) : p_(std::move(parts)) {}

void HoverWorker::start() {
  _thread = std::thread([this] { _translate_worker(); });
  _thread.detach();  // the process ends without waiting for a job under way
}

void HoverWorker::_post_if_current(std::uint64_t ticket, std::function<void()> fn) {
  p_.display.post([this, ticket, fn = std::move(fn)] {
    if (p_.state.job_current(ticket)) fn();
  });
}

void HoverWorker::_post_indicator(const std::string& stage, std::uint64_t ticket) {
  _post_if_current(ticket, [this, stage] { p_.display.show_indicator(stage); });
}

void HoverWorker::_translate_worker() {
  while (_running) _turn();
}

void HoverWorker::_turn(std::chrono::milliseconds wait) {
  if (p_.state._translate_cancel.exchange(false)) {
    p_.display.post([this] { p_.display.hide_indicator(); });
    return;
  }
  const auto request = p_.state.translate_queue.take(wait);
  if (!request) return;
  // Requests that were queued before a switch-off or a selection opened are dropped unseen.
  if (!p_.state.enabled || p_.state.selection_open) return;
  const std::uint64_t ticket = p_.state.job_ticket(), offs = p_.state.switch_offs();
  _job(*request, ticket);
  // A job switched off and on meanwhile showed nothing: the pointer still resting on its point is served again.
  _end_of_job(p_.state.switch_offs() != offs);
}

void HoverWorker::_end_of_job(bool retry_last) {
  p_.display.post([this] { p_.display.hide_indicator(); });
  if (p_.trigger.requeue_pending(retry_last)) return;
  p_.display.post([this] { p_.display.show_translate_idle(); });
  if (p_.trigger.requeue_pending(retry_last)) p_.display.post([this] { p_.display.show_recognizing(); });
}

void HoverWorker::_job(Point p, std::uint64_t ticket) {
  std::cout << "[翻译工作线程] 开始处理: mouse=(" << p.x << "," << p.y << "), enabled=True" << std::endl;
  p_.display.post([this] { p_.display.show_recognizing(); });
  Outcome out;
  bool keep = true;
  try {
    keep = _run(p, ticket, out);
  } catch (const std::exception& e) {
    std::cout << "[翻译流程] 错误: " << exception_type_name(e) << ": " << e.what() << std::endl;
  }
  if (keep) _commit(ticket, out);
}

// The digest, the shown signature and the protection are stored on the UI thread right after the job's display
// steps, and only when those ran: a job retired by a switch-off or a cancel leaves nothing that could hide the
// next job's result.
void HoverWorker::_commit(std::uint64_t ticket, const Outcome& out) {
  auto done = std::make_shared<Latch>();
  p_.display.post([this, ticket, out, done] {
    if (p_.state.job_current(ticket)) {
      _duplicates.remember(out.digest);
      if (out.shown) p_.display.remember_result(*out.shown);
      if (out.protect) p_.state._overlay_protect_until = steady_seconds() + p_.config.get(cfg::OVERLAY_PROTECT_SEC);
      if (out.filled && ++_stats_counter % 3 == 0) p_.display.update_stats(p_.translator.stats());
    }
    done->open();
  });
  done->wait(kCommitWait);
}

bool HoverWorker::_run(Point p, std::uint64_t ticket, Outcome& out) {
  const CaptureResult cap = p_.capture.capture_around_mouse(p.x, p.y);
  const cv::Mat& m = cap.image.mat();
  const PixelView view{m.data, m.cols, m.rows, m.step, PixelOrder::rgb};
  const std::string digest = box_digest(p.x, p.y, view);
  if (_duplicates.repeat(digest)) return false;
  out.digest = digest;

  bool failed = false;
  std::vector<OcrLine> lines = filter_lines(_recognise(cap, ticket, failed));
  const TruncationBand band = _band(cap);
  if (failed) {
    p_.display.post([this] { p_.display.show_translate_idle(); });
    return true;
  }
  if (lines.empty()) {
    std::cout << "[范围模式] 过滤后无有效行" << std::endl;
    p_.display.post([this] { p_.display.show_translate_idle(); });
    return true;
  }
  std::cout << ocr_valid_message(lines) << std::endl;

  if (p_.config.get(cfg::RANGE_MODE) == "word" && lines.size() > 1) {
    const int rx = p.x - cap.left, ry = p.y - cap.top;
    const NearestLine nearest = nearest_line(lines, rx, ry);
    std::cout << nearest_line_message(lines[nearest.index], rx, ry, nearest.distance) << std::endl;
    lines = {lines[nearest.index]};
  }
  if (p_.state._translate_cancel.exchange(false)) return false;

  const std::string mode = p_.config.get(cfg::RANGE_INTERACT_MODE);
  if (mode == "highlight" || mode == "dot") _interaction_path(lines, cap, band, ticket, out);
  else _result_window_path(lines, cap, band, ticket, out);
  return true;
}

// A line is cut where it reaches the edge of what was recognised: the configured box, or the smart range's strip.
HoverWorker::TruncationBand HoverWorker::_band(const CaptureResult& cap) const {
  const int w = cap.box_width();
  if (p_.config.get(cfg::RANGE_EXTEND_MODE) == "smart")
    return {cap.extend_left - kSmartWidening, w + 2 * kSmartWidening};
  return {cap.extend_left, w};
}

std::vector<OcrLine> HoverWorker::_recognise(const CaptureResult& cap, std::uint64_t ticket, bool& failed) {
  failed = false;
  const int e = cap.extend_left, w = cap.box_width();
  if (p_.config.get(cfg::RANGE_EXTEND_MODE) == "smart") {
    // The smart range grabs a wider strip of its own, so the indicator waits until it is done.
    auto smart = p_.ocr.smart(cap.image, cap.left, cap.top, e, e + w);
    _post_indicator("ocr", ticket);
    return smart ? smart->lines : std::vector<OcrLine>{};
  }
  // Shown only now, so that the grab never holds it.
  _post_indicator("ocr", ticket);
  std::vector<OcrLine> lines;
  if (p_.ocr.has_engine()) lines = p_.ocr.ocr(cap.image);
  if (lines.empty()) {
    std::cout << "[范围模式] OCR识别失败" << std::endl;
    failed = true;
    return {};
  }
  std::cout << "[范围模式] OCR识别到 " << lines.size() << " 个文本项" << std::endl;
  return p_.ocr.layout(lines);
}

void HoverWorker::_interaction_path(const std::vector<OcrLine>& lines, const CaptureResult& cap, TruncationBand band,
                                    std::uint64_t ticket, Outcome& out) {
  const auto records = interaction_lines(lines, band.left, band.width);
  _post_if_current(ticket, [this, records, left = cap.left, top = cap.top] {
    p_.display.show_interact_layer(records, left, top);
  });
  _post_indicator("translate", ticket);
  out.protect = true;
}

void HoverWorker::_result_window_path(const std::vector<OcrLine>& lines, const CaptureResult& cap,
                                      TruncationBand band, std::uint64_t ticket, Outcome& out) {
  _post_indicator("translate", ticket);
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(trim_text(l.text));
  const StopFn cancelled = [this] { return p_.state._translate_cancel.load(); };
  std::vector<bool> posted(lines.size(), false);
  const auto post_new = [&](const std::vector<LineTranslation>& ready) {
    for (const auto& t : ready) {
      if (posted[t.index]) continue;
      posted[t.index] = true;
      _post_if_current(ticket, [this, r = result_line(lines[t.index], t.text, band.left, band.width), left = cap.left,
                                top = cap.top] { p_.display.add_result_line(r, left, top); });
    }
  };
  // With no result window up there is nothing the result could equal: each line shows as soon as its part of the
  // batch is back. Over a visible window the whole result is compared first.
  BatchProgress early;
  if (!p_.display.result_visible()) {
    early = [&](const std::vector<std::string>& so_far) {
      post_new(cleaned_translations(so_far, lines.size(), _clean_display, cancelled));
    };
  }
  const auto t0 = SteadyClock::now();
  const auto translations = p_.translator.translate_batch(texts, early);
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.2f", std::chrono::duration<double>(SteadyClock::now() - t0).count());
  std::cout << "[范围模式] 批量翻译耗时" << elapsed << "s，" << lines.size() << "行" << std::endl;

  const auto ready = cleaned_translations(translations, lines.size(), _clean_display, cancelled);
  std::vector<OverlayLine> records;
  for (const auto& t : ready) records.push_back(result_line(lines[t.index], t.text, band.left, band.width));
  std::cout << "[范围模式] 翻译完成" << records.size() << "/" << lines.size() << "行" << std::endl;
  // A cancel after the first lines showed: the move that cancelled hides them.
  if (records.empty() && std::find(posted.begin(), posted.end(), true) != posted.end()) return;
  if (records.empty()) {
    std::cout << "[范围模式] 翻译结果为空" << std::endl;
    p_.display.post([this] {
      p_.display.show_translate_idle();
      p_.display.hide_indicator();
    });
    return;
  }
  const ContentSignature sig = content_signature(records, cap.left, cap.top);
  if (p_.display.result_shows(sig)) {
    std::cout << "[范围模式] 翻译结果未变，跳过重建" << std::endl;
    return;
  }
  post_new(ready);
  _post_indicator("done", ticket);
  out.shown = sig;
  out.protect = true;
  out.filled = true;
}

}  // namespace qv
