#include "tk/dialog.h"

#include <string>
#include <utility>

namespace qv::tk {
namespace {

// The window classes of Tk's own dialogs.
const char* const kDialogClasses[] = {"Dialog", "TkFDialog", "TkChooseDir", "TkColorDialog"};

}  // namespace

Result run_dialog(Interp& tk, const std::vector<Arg>& command) {
  CommandSet commands(tk);
  // The dialog is built and mapped inside the command: its class's <Map> is the one moment to reach it.
  const std::string on_map = commands.add([&tk](const std::vector<std::string>& a) {
    if (a.size() == 1) {
      tk.eval({"wm", "attributes", a[0], "-topmost", 1});
      tk.eval({"raise", a[0]});
      // Tk moves the focus into a dialog only when the program has it already; without a window manager nobody
      // else would, and the keys would go on to whatever window had them.
      const Result last = tk.eval({"focus", "-lastfor", a[0]});
      if (last.ok) tk.eval({"focus", "-force", last.value});
    }
    return std::string();
  });
  std::vector<std::pair<const char*, std::string>> saved;
  for (const char* cls : kDialogClasses) {
    saved.emplace_back(cls, tk.eval({"bind", cls, "<Map>"}).value);
    tk.eval({"bind", cls, "<Map>", Arg{on_map, "%W"}});
  }
  Result result = tk.eval(command);
  for (const auto& [cls, script] : saved) tk.eval({"bind", cls, "<Map>", script});
  return result;
}

}  // namespace qv::tk
