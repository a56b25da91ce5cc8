#pragma once
// What the screenshot translator needs of the application object that owns it.
#include <memory>

#include "hover/interact_layer.h"

namespace qv {

class ScreenshotHost {
 public:
  virtual ~ScreenshotHost() = default;
  // A selection ended in any way (UI thread): in minimal mode the mini bar shows again.
  virtual void on_selection_closed() = 0;
  // A new range-mark layer joins the application's list, where the mouse hook, Esc and switching off reach it.
  virtual void add_range_mark_layer(std::shared_ptr<InteractLayer> layer) = 0;
  // Clears the hover cancel event (a range mark's eager translation starts).
  virtual void clear_translate_cancel() = 0;
};

}  // namespace qv
