#pragma once
// Hiding a managed window so that it comes back where it stood. A window manager places a window that is shown
// again like a new one, wherever it likes, unless the window asks for a position of its own.
#include <string>

#include "tk/interp.h"

namespace qv {

// Withdraws the toplevel and asks for its frame's present position, so a later `wm deiconify` puts it back there.
void withdraw_in_place(tk::Interp& ui, const std::string& path);

}  // namespace qv
