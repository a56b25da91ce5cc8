#pragma once
// The start and the end every small test window program shares: a stand-in for some other application's window.
#include <memory>
#include <string>

#include "tk/interp.h"

namespace qv::test {

// Checks for `min_args` arguments and starts Tk with a borderless main window of `background`. Null after the
// message when either fails; `status` is then the program's exit status.
std::shared_ptr<tk::Interp> open_test_window(int argc, char** argv, int min_args, const char* usage,
                                             const char* background, int& status);

// Places the window by `geometry`, prints "ready W H" once shown (what the tests wait for) and runs Tk.
int run_test_window(tk::Interp& tk, const std::string& geometry);

}  // namespace qv::test
