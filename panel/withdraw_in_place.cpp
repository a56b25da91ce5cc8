#include "panel/withdraw_in_place.h"

namespace qv {

void withdraw_in_place(tk::Interp& ui, const std::string& path) {
  // "WxH+X+Y": the frame's corner follows the size; Tk reads the same form back.
  const auto geometry = ui.eval({"wm", "geometry", path});
  const auto corner = geometry.ok ? geometry.value.find_first_of("+-") : std::string::npos;
  ui.eval({"wm", "withdraw", path});
  if (corner != std::string::npos) ui.eval({"wm", "geometry", path, geometry.value.substr(corner)});
}

}  // namespace qv
