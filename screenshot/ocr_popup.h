#pragma once
// The recognition popup "识别结果": the recognised lines in an editable box, and translations of the (possibly
// corrected) text from English to Chinese or back in a second column. Independent of its float. UI thread.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "platform/window_system.h"
#include "tk/interp.h"
#include "translation/line_translator.h"

namespace qv {

class OcrPopup : public std::enable_shared_from_this<OcrPopup> {
 public:
  // The translator must outlive every popup translation (the application keeps it for the run).
  OcrPopup(std::shared_ptr<tk::Interp> tk, const LineTranslator& translator, platform::WindowSystem& ws);
  ~OcrPopup();
  OcrPopup(const OcrPopup&) = delete;
  OcrPopup& operator=(const OcrPopup&) = delete;

  // Builds the window, on the monitor of the float's screen rectangle `from` when known; `on_closed` runs when the
  // user closes it.
  void _show_ocr_popup(const std::vector<std::string>& lines, bool is_chinese, std::function<void()> on_closed,
                       std::optional<Rect> from = std::nullopt);
  bool exists() const;
  void _do_translate_en2zh() { _translate(true); }
  void _do_translate_zh2en() { _translate(false); }
  void _expand_right();
  bool translating() const { return _translating; }

  const std::string& window() const { return _win; }
  const std::string& source_box() const { return _source; }
  const std::string& target_box() const { return _target; }
  const std::string& en2zh_button() const { return _en2zh; }
  const std::string& zh2en_button() const { return _zh2en; }
  const std::string& target_caption() const { return _target_caption; }

 private:
  void _make_caption(const std::string& path, const char* text, int column);
  void _make_text_box(const std::string& path, const char* fg, int column, const tk::Arg& padx);
  void _translate(bool en2zh);
  std::string _opening_geometry(int w, int h, const std::optional<Rect>& from);
  std::string _widened_geometry(int w, int h);
  void _start_worker(const std::vector<std::string>& lines, bool en2zh);  // throws when no thread can start
  void _show_result(bool en2zh, const std::vector<std::string>& results);

  std::shared_ptr<tk::Interp> _tk;
  const LineTranslator& _translator;
  platform::WindowSystem& _ws;
  tk::CommandSet _commands;
  std::string _win, _source, _target, _en2zh, _zh2en, _target_caption, _body, _zh2en_bg;
  bool _translating = false;
  bool _expanded = false;
};

}  // namespace qv
