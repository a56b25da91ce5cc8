#pragma once
// Tk's standard dialogs (message boxes, file and folder choosers, the colour picker) opened above every window of
// the program, the topmost ones included, for as long as they are open.
#include <vector>

#include "tk/interp.h"

namespace qv::tk {

// Runs a dialog command (tk_messageBox, tk_getSaveFile, ...) and returns its result. While it runs, each dialog
// window Tk maps (the dialog, and any box it opens in turn) is made topmost and raised: a window manager would
// otherwise stack it in the normal layer, under the program's topmost windows.
Result run_dialog(Interp& tk, const std::vector<Arg>& command);

}  // namespace qv::tk
