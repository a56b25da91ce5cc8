#include "hover/hover_worker.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "common/clock.h"
#include "common/exception_name.h"
#include "hover/line_filter.h"
#include "hover/nearest_line.h"
#include "translation/clean_display.h"

namespace qv {
HoverWorker::HoverWorker(HoverWorkerParts parts) : p_(std::move(parts)) {}

void HoverWorker::start() {
  _thread = std::thread([this] { _translate_worker(); });
  _thread.detach();  // the process ends without waiting for a job under way
}

void HoverWorker::_post_panel(const std::function<void()>& fn) {
  if (fn) p_.tk->post(fn);
}

void HoverWorker::_post_if_current(std::uint64_t ticket, std::function<void()> fn) {
  p_.tk->post([this, ticket, fn = std::move(fn)] {
    if (p_.state.job_current(ticket)) fn();
  });
}

void HoverWorker::_post_indicator(const std::string& stage, std::uint64_t ticket) {
  _post_if_current(ticket, [this, stage] { p_.indicator.show(stage, p_.state.mouse_x, p_.state.mouse_y); });
}

void HoverWorker::_post_indicator_hide() {
  p_.tk->post([this] { p_.indicator.hide(); });
}

void HoverWorker::_translate_worker() {
  while (_running) {
    if (p_.state._translate_cancel.exchange(false)) {
      _post_indicator_hide();
      continue;
    }
    const auto request = p_.state.translate_queue.take(std::chrono::milliseconds(100));
    if (!request) continue;
    if (!p_.state.enabled) continue;
    _job(*request);
    _end_of_job();
  }
}

void HoverWorker::_end_of_job() {
  _post_indicator_hide();
  if (p_.trigger.requeue_pending()) return;
  _post_panel(p_.panel.show_translate_idle);
  if (p_.trigger.requeue_pending()) _post_panel(p_.panel.show_recognizing);
}

std::vector<OcrLine> HoverWorker::_recognise(const CaptureResult& cap, bool& failed) {
  failed = false;
  const int e = cap.extend_left, w = p_.config.get(cfg::RANGE_CAPTURE_WIDTH);
  if (p_.config.get(cfg::RANGE_EXTEND_MODE) == "smart") {
    auto smart = p_.recognizer._smart_range_ocr(cap.image, cap.left, cap.top, e, e + w);
    return smart ? smart->lines : std::vector<OcrLine>{};
  }
  std::vector<OcrLine> lines;
  if (p_.recognizer._ocr_engine()) lines = p_.recognizer._ocr_with_engine(cap.image);
  if (lines.empty()) {
    std::cout << "[范围模式] OCR识别失败" << std::endl;
    failed = true;
    return {};
  }
  std::cout << "[范围模式] OCR识别到 " << lines.size() << " 个文本项" << std::endl;
  return p_.recognizer._refine_word_positions(p_.recognizer._split_sparse_lines(lines));
}

void HoverWorker::_job(Point p) {
  std::cout << "[翻译工作线程] 开始处理: mouse=(" << p.x << "," << p.y << "), enabled=True" << std::endl;
  const std::uint64_t ticket = p_.state.job_ticket();
  _post_panel(p_.panel.show_recognizing);
  _post_indicator("ocr", ticket);
  try {
    const CaptureResult cap = p_.capture.capture_around_mouse(p.x, p.y);
    const cv::Mat& m = cap.image.mat();
    const PixelView view{m.data, m.cols, m.rows, m.step, PixelOrder::rgb};
    if (_duplicates.repeat(box_digest(p.x, p.y, view))) return;

    bool failed = false;
    std::vector<OcrLine> lines = filter_lines(_recognise(cap, failed));
    if (failed) {
      _post_panel(p_.panel.show_translate_idle);
      return;
    }
    if (lines.empty()) {
      std::cout << "[范围模式] 过滤后无有效行" << std::endl;
      _post_panel(p_.panel.show_translate_idle);
      return;
    }
    std::cout << ocr_valid_message(lines) << std::endl;

    if (p_.config.get(cfg::RANGE_MODE) == "word" && lines.size() > 1) {
      const int rx = p.x - cap.left, ry = p.y - cap.top;
      const NearestLine nearest = nearest_line(lines, rx, ry);
      std::cout << nearest_line_message(lines[nearest.index], rx, ry, nearest.distance) << std::endl;
      lines = {lines[nearest.index]};
    }
    if (p_.state._translate_cancel.exchange(false)) return;

    const std::string mode = p_.config.get(cfg::RANGE_INTERACT_MODE);
    if (mode == "highlight" || mode == "dot") _interaction_path(lines, cap, ticket);
    else _result_window_path(lines, cap, ticket);
  } catch (const std::exception& e) {
    std::cout << "[翻译流程] 错误: " << exception_type_name(e) << ": " << e.what() << std::endl;
  }
}

void HoverWorker::_interaction_path(const std::vector<OcrLine>& lines, const CaptureResult& cap,
                                    std::uint64_t ticket) {
  const auto records = interaction_lines(lines, cap.extend_left, p_.config.get(cfg::RANGE_CAPTURE_WIDTH));
  p_.show_interact_layer(records, cap.left, cap.top);
  _post_indicator("translate", ticket);
  p_.state._overlay_protect_until = steady_seconds() + p_.config.get(cfg::OVERLAY_PROTECT_SEC);
}

void HoverWorker::_result_window_path(const std::vector<OcrLine>& lines, const CaptureResult& cap,
                                      std::uint64_t ticket) {
  _post_indicator("translate", ticket);
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(trim_text(l.text));
  const auto t0 = SteadyClock::now();
  const auto translations = p_.line_front._translate_line_batch(texts);
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.2f", std::chrono::duration<double>(SteadyClock::now() - t0).count());
  std::cout << "[范围模式] 批量翻译耗时" << elapsed << "s，" << lines.size() << "行" << std::endl;

  const auto records =
      result_lines(lines, translations, cap.extend_left, p_.config.get(cfg::RANGE_CAPTURE_WIDTH), _clean_display,
                   [this] { return p_.state._translate_cancel.load(); });
  std::cout << "[范围模式] 翻译完成" << records.size() << "/" << lines.size() << "行" << std::endl;
  if (records.empty()) {
    std::cout << "[范围模式] 翻译结果为空" << std::endl;
    _post_panel(p_.panel.show_translate_idle);
    _post_indicator_hide();
    return;
  }
  const ContentSignature sig = content_signature(records, cap.left, cap.top);
  if (p_.overlay.visible() && p_.overlay._content_sig().load() == sig) {
    std::cout << "[范围模式] 翻译结果未变，跳过重建" << std::endl;
    return;
  }
  for (const auto& r : records) {
    _post_if_current(ticket, [this, r, left = cap.left, top = cap.top] {
      p_.overlay.add_line(r.display_text, r.left, r.top, r.right, r.bottom, left, top);
    });
  }
  _post_indicator("done", ticket);
  p_.state._overlay_protect_until = steady_seconds() + p_.config.get(cfg::OVERLAY_PROTECT_SEC);
  p_.overlay._content_sig().store(sig);
  if (++_stats_counter % 3 == 0 && p_.panel.update_stats) {
    const std::string stats = p_.translator.stats();
    p_.tk->post([this, stats] { p_.panel.update_stats(stats); });
  }
}

}  // namespace qv
