// A plain window of known English lines for end-to-end tests: a stand-in for the software a user reads.
// Usage: qv_text_window X Y FONT_SIZE LINE... ; prints "ready" once shown and "click X Y" for each left click.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/test_window.h"

int main(int argc, char** argv) {
  int status = 0;
  auto tk = qv::test::open_test_window(argc, argv, 4, "qv_text_window X Y FONT_SIZE LINE...", "#FFFFFF", status);
  if (!tk) return status;
  using qv::tk::Arg;
  for (int i = 4; i < argc; ++i) {
    const std::string path = ".l" + std::to_string(i);
    tk->call({"label", path, "-text", argv[i], "-font", Arg{"DejaVu Sans", std::atoi(argv[3])}, "-foreground",
              "#000000", "-background", "#FFFFFF", "-anchor", "w", "-padx", 12, "-pady", 6});
    tk->call({"pack", path, "-side", "top", "-fill", "x"});
  }
  const std::string click = tk->add_command([](const std::vector<std::string>& a) {
    std::cout << "click " << a.at(0) << " " << a.at(1) << std::endl;
    return std::string();
  });
  tk->call({"bind", "all", "<ButtonPress-1>", Arg{click, "%X", "%Y"}});
  return qv::test::run_test_window(*tk, std::string("+") + argv[1] + "+" + argv[2]);
}
