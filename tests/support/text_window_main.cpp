// A plain window of known English lines for end-to-end tests: a stand-in for the software a user reads.
// Usage: qv_text_window X Y FONT_SIZE LINE... ; prints "ready" once shown and "click X Y" for each left click.
#include <cstdlib>
#include <iostream>
#include <string>

#include "tk/interp.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: qv_text_window X Y FONT_SIZE LINE..." << std::endl;
    return 2;
  }
  std::string error;
  auto tk = qv::tk::Interp::create(argv[0], &error);
  if (!tk) {
    std::cerr << error << std::endl;
    return 1;
  }
  using qv::tk::Arg;
  tk->call({"wm", "overrideredirect", ".", 1});
  tk->call({".", "configure", "-background", "#FFFFFF"});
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
  tk->call({"wm", "geometry", ".", std::string("+") + argv[1] + "+" + argv[2]});
  tk->call({"update"});
  std::cout << "ready " << tk->call({"winfo", "width", "."}) << " " << tk->call({"winfo", "height", "."}) << std::endl;
  tk->main_loop();
  return 0;
}
