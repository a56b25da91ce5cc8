#pragma once
// What an annotation engine needs of the float it draws on. The float implements it and keeps the engine.
#include <string>

namespace qv {

class AnnotationHost {
 public:
  virtual ~AnnotationHost() = default;
  // The float's top-level window: an open text input takes the keyboard focus there and reads its keys.
  virtual std::string float_window() = 0;
  // The toolbar's action buttons, relayed by the engine that owns the toolbar.
  virtual void translate() = 0;         // "译"
  virtual void toggle_view() = 0;       // "换": the display cycle
  virtual void recognize() = 0;         // "识"
  virtual void toggle_penetrate() = 0;  // "透": click-through on or off
};

}  // namespace qv
