// The tray icon through the Tk extension tktray (freedesktop system-tray protocol).
#include <tk.h>

#include <memory>
#include <sstream>

#include "platform/tray.h"
#include "tk/interp.h"

namespace qv::platform {
namespace {

using tk::Arg;

// An embedded icon lives inside the tray host's window, and the host may destroy it at any moment (a panel that
// restarts or crashes). Tk's requests on it then fail with BadWindow, which would otherwise end the process.
int ignore_error(ClientData, XErrorEvent*) { return 0; }

int next_icon_number() {
  static int n = 0;
  return ++n;
}

class TktrayTray final : public Tray {
 public:
  explicit TktrayTray(tk::Interp& ui) : ui_(ui) {}
  ~TktrayTray() override { remove(); }

  bool create(const TrayIconSpec& icon, std::string* error) override {
    remove();
    const std::string n = std::to_string(next_icon_number());
    path_ = ".qv_tray" + n;
    menu_ = ".qv_tray_menu" + n;
    image_ = "qv_tray_picture" + n;
    title_ = icon.title;
    // Menu actions of an earlier icon are no longer running here, so their commands can go now.
    commands_ = std::make_unique<tk::CommandSet>(ui_);
    std::string failure;
    if (!put_picture(icon.picture) || !run({"tktray::icon", path_, "-image", image_, "-class", icon.name}, &failure) ||
        !build_menu(icon.menu, &failure)) {
      if (error) *error = failure.empty() ? "无法生成图标图像" : failure;
      remove();
      return false;
    }
    // The tray host shows the embedded window's name; the window is made anew whenever a host embeds the icon.
    const std::string name_inner = commands_->add([this] { _title_inner_windows(); });
    ui_.eval({"bind", path_, "<<IconCreate>>", name_inner});
    _title_inner_windows();
    return true;
  }

  bool exists() override { return !path_.empty() && ui_.eval({"winfo", "exists", path_}).value == "1"; }

  bool docked() override { return exists() && ui_.eval({path_, "docked"}).value == "1"; }

  bool set_visible(bool visible) override {
    return exists() && ui_.eval({path_, "configure", "-visible", visible ? 1 : 0}).ok;
  }

  void remove() override {
    if (path_.empty()) return;
    ui_.eval({"destroy", path_});
    ui_.eval({"destroy", menu_});
    ui_.eval({"image", "delete", image_});
    path_.clear();
  }

  bool balloon(const std::string& title, const std::string& message, std::string* error) override {
    if (!exists()) return false;
    // The protocol carries one text; the title leads it on a line of its own.
    const auto r = ui_.eval({path_, "balloon", title + "\n" + message, 10000});
    if (!r.ok) {
      if (error) *error = r.value;
      return false;
    }
    return r.value != "0";
  }

 private:
  bool run(const std::vector<Arg>& args, std::string* failure) {
    const auto r = ui_.eval(args);
    if (!r.ok) *failure = r.value;
    return r.ok;
  }

  bool put_picture(const cv::Mat& rgba) {
    if (rgba.empty() || rgba.type() != CV_8UC4) return false;
    const cv::Mat pixels = rgba.isContinuous() ? rgba : rgba.clone();
    const int offsets[4] = {0, 1, 2, 3};
    return ui_.put_photo(image_, pixels.data, pixels.cols, pixels.rows, static_cast<int>(pixels.step), 4, offsets);
  }

  bool build_menu(const std::vector<TrayMenuItem>& items, std::string* failure) {
    if (!run({"menu", menu_, "-tearoff", 0}, failure)) return false;
    for (const auto& item : items) {
      if (item.text.empty()) {
        ui_.eval({menu_, "add", "separator"});
        continue;
      }
      const std::string cmd = commands_->add(item.action);
      if (!run({menu_, "add", "command", "-label", item.text, "-command", cmd}, failure)) return false;
      if (!item.is_default) continue;
      ui_.eval({menu_, "entryconfigure", "last", "-font", Arg{"Microsoft YaHei", 9, "bold"}});
      ui_.eval({"bind", path_, "<ButtonPress-1>", cmd});
    }
    const std::string popup = commands_->add([this](const std::vector<std::string>& xy) {
      if (xy.size() == 2) ui_.eval({"tk_popup", menu_, xy[0], xy[1]});
      return std::string();
    });
    return run({"bind", path_, "<ButtonPress-3>", Arg{popup, "%X", "%Y"}}, failure);
  }

  void _title_inner_windows() {
    if (!exists()) return;
    // Tk path names hold no spaces, so the child list splits on them.
    std::istringstream children(ui_.eval({"winfo", "children", path_}).value);
    for (std::string child; children >> child;) ui_.eval({"wm", "title", child, title_});
  }

  tk::Interp& ui_;
  std::unique_ptr<tk::CommandSet> commands_;
  std::string path_, menu_, image_, title_;
};

}  // namespace

std::unique_ptr<Tray> make_tray(tk::Interp& ui, std::string* error) {
  const auto r = ui.eval({"package", "require", "tktray"});
  if (!r.ok) {
    if (error) *error = r.value;
    return nullptr;
  }
  // The process has one Tk display; the handler stays for its whole life.
  static const Tk_ErrorHandler trap =
      Tk_CreateErrorHandler(static_cast<Display*>(ui.x_display()), BadWindow, -1, -1, ignore_error, nullptr);
  (void)trap;
  return std::make_unique<TktrayTray>(ui);
}

}  // namespace qv::platform
