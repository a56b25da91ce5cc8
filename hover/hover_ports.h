#pragma once
// What a hover job reaches outside itself: the screen grab, recognition, batch translation and the UI thread.
// The application composes the real ones; every call but `post` and the grab's own waiting returns quickly.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hover/overlay_line.h"
#include "platform/image.h"
#include "recognition/capture_around_mouse.h"
#include "recognition/ocr_line.h"
#include "recognition/smart_range.h"
#include "translation/batch_progress.h"

namespace qv {

class HoverCapture {
 public:
  virtual ~HoverCapture() = default;
  // The box around the point, with none of the program's hover windows in it. Throws when the grab fails.
  virtual CaptureResult capture_around_mouse(int x, int y) = 0;
};

class HoverOcr {
 public:
  virtual ~HoverOcr() = default;
  virtual bool has_engine() const = 0;
  virtual std::vector<OcrLine> ocr(const Image& image) const = 0;
  // The layout steps of the fixed range after recognition.
  virtual std::vector<OcrLine> layout(const std::vector<OcrLine>& lines) const = 0;
  // The smart range over the capture's rows; the configured box spans image columns box_left..box_right.
  virtual std::optional<SmartRangeResult> smart(const Image& image, int left, int top, int box_left,
                                                int box_right) const = 0;
};

class HoverTranslator {
 public:
  virtual ~HoverTranslator() = default;
  // One entry per text, "" where a line was not translated. `progress` (may be empty) hears the results so far
  // whenever a part of the lines is done.
  virtual std::vector<std::string> translate_batch(const std::vector<std::string>& texts,
                                                   const BatchProgress& progress) const = 0;
  virtual std::string stats() const = 0;
};

// The UI side of a hover job. `post` and `result_shows` may be called from any thread; the rest run on the UI
// thread, inside posted calls.
class HoverDisplay {
 public:
  virtual ~HoverDisplay() = default;
  virtual void post(std::function<void()> fn) = 0;
  // The stage indicator at the pointer position of the moment.
  virtual void show_indicator(const std::string& stage) = 0;
  virtual void hide_indicator() = 0;
  virtual void add_result_line(const OverlayLine& line, int screen_left, int screen_top) = 0;
  virtual bool result_visible() const = 0;
  // The result window is visible and shows exactly `sig`.
  virtual bool result_shows(const ContentSignature& sig) const = 0;
  virtual void remember_result(const ContentSignature& sig) = 0;
  // A new interaction layer for the lines replaces the current one.
  virtual void show_interact_layer(const std::vector<OverlayLine>& lines, int screen_left, int screen_top) = 0;
  virtual void show_recognizing() = 0;
  virtual void show_translate_idle() = 0;
  virtual void update_stats(const std::string& stats) = 0;
};

}  // namespace qv
