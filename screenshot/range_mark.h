#pragma once
// Range mark: the English lines of a selected region get an interaction layer over the real window, their
// translations fetched in the background and shown when the pointer rests on a line.
#include <functional>
#include <memory>
#include <string>

#include "settings/config.h"
#include "hover/interact_layer.h"
#include "platform/image.h"
#include "recognition/recognizer.h"
#include "screenshot/screenshot_parts.h"
#include "tk/interp.h"
#include "translation/line_translator.h"

namespace qv {

class RangeMark {
 public:
  explicit RangeMark(ScreenshotParts parts);
  ~RangeMark();

  // UI thread: recognises the region (the program's windows wait meanwhile) and shows its layer.
  void _do_range_mark(const Image& region_img, int offset_x, int offset_y);

 private:
  void _start_eager_translation(std::shared_ptr<InteractLayer> layer);

  ScreenshotParts _p;
  tk::TimerSet _timers;
};

}  // namespace qv
