/*
 * Opens a Tk main window without decorations, then places it and reports its size before entering
 * the event loop. A program adds its widgets between the two calls.
 */
#include "tests/support/test_window.h"

#include <iostream>

namespace qv::test {

std::shared_ptr<tk::Interp> open_test_window(int argc, char** argv, int min_args, const char* usage,
                                             const char* background, int& status) {
  if (argc < min_args + 1) {
    std::cerr << "usage: " << usage << std::endl;
    status = 2;
    return nullptr;
  }
  std::string error;
  auto tk = tk::Interp::create(argv[0], &error);
  if (!tk) {
    std::cerr << error << std::endl;
    status = 1;
    return nullptr;
  }
  tk->call({"wm", "overrideredirect", ".", 1});
  tk->call({".", "configure", "-background", background});
  return tk;
}

int run_test_window(tk::Interp& tk, const std::string& geometry) {
  tk.call({"wm", "geometry", ".", geometry});
  // Tk must process the geometry first, or the sizes printed next would not be the final ones.
  tk.call({"update"});
  std::cout << "ready " << tk.call({"winfo", "width", "."}) << " " << tk.call({"winfo", "height", "."}) << std::endl;
  tk.main_loop();
  return 0;
}

}  // namespace qv::test
