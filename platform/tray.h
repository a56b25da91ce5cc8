#pragma once
// The system-tray icon: one icon with a picture, a hover title, a menu with a default item and a balloon message.
// Driven on the UI thread. An icon can exist without being seen: it shows only while a tray host embeds it.
#include <opencv2/core.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::tk {
class Interp;
}

namespace qv::platform {

struct TrayMenuItem {
  std::string text;  // empty for a separator
  std::function<void()> action;
  bool is_default = false;  // also run when the icon itself is clicked
};

struct TrayIconSpec {
  std::string name;   // the icon's class, which a tray host may use to remember it
  std::string title;  // shown by the tray host when the pointer rests on the icon
  cv::Mat picture;    // 8-bit RGBA, straight alpha
  std::vector<TrayMenuItem> menu;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // Creates the icon (replacing one that exists); false with the reason in `error`.
  virtual bool create(const TrayIconSpec& icon, std::string* error) = 0;
  virtual bool exists() = 0;
  // A tray host embeds the icon now, so the user can see it and its balloons.
  virtual bool docked() = 0;
  virtual bool set_visible(bool visible) = 0;
  // Takes the icon and its menu away at once. Safe inside one of its own menu actions.
  virtual void remove() = 0;
  // False when no tray host took the message; `error` is set when the facility itself failed.
  virtual bool balloon(const std::string& title, const std::string& message, std::string* error) = 0;
};

// Null when the tray facility is missing on this machine; `error` says why.
std::unique_ptr<Tray> make_tray(tk::Interp& ui, std::string* error);

}  // namespace qv::platform
