#pragma once
// Shared pieces of the hover windows: a borderless, topmost toplevel on the colour key, its canvas and text
// measurement, drawn through the window system so only the non-key pixels reach the screen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hover/hover_overlay_model.h"
#include "platform/window_system.h"
#include "tk/interp.h"

namespace qv {

class KeyedWindow {
 public:
  KeyedWindow(tk::Interp& tk, platform::WindowSystem& ws, std::string prefix);
  ~KeyedWindow();
  KeyedWindow(const KeyedWindow&) = delete;
  KeyedWindow& operator=(const KeyedWindow&) = delete;

  // Creates the withdrawn toplevel and its canvas on `key_colour` when there is none.
  void ensure(const std::string& key_colour);
  bool exists() const { return !path_.empty(); }
  void destroy();
  // Runs `draw` (canvas changes and geometry) with the window off screen, then shows it shaped to its content.
  void redraw(const std::function<void()>& draw);
  // Off screen and back: changes meanwhile reach the canvas and show with `restore`.
  void withdraw();
  void restore();
  void set_click_through();
  void force_topmost();

  const std::string& path() const { return path_; }
  const std::string& canvas() const { return canvas_; }
  // The text's bounding box on the canvas in `font`, wrapped at `wrap_width` pixels when not 0; none when it has
  // none.
  std::optional<ItemSize> measure(const std::string& text, const tk::Arg& font, int wrap_width = 0);
  platform::NativeWindow native();

 private:
  tk::Interp& tk_;
  platform::WindowSystem& ws_;
  std::string prefix_;
  std::string path_, canvas_, key_;
  bool withdrawn_ = false;
};

// Screen width as the toolkit reports it, with a fall-back when it cannot be read.
int tk_screen_width(tk::Interp& tk, int fallback);
// The usable area of each monitor.
std::vector<Rect> work_areas(tk::Interp& tk);

}  // namespace qv
