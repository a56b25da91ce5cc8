// Under a window manager: which screen points lie on a window of this program, frames included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/window_system.h"
#include "tests/support/process.h"
#include "tk/interp.h"

namespace qv {
namespace {

class OwnWindowWm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    tk_ = tk::Interp::create("own_window_wm_tests", &error);
    ASSERT_TRUE(tk_) << error;
    ws_ = platform::make_window_system();
    tk_->call({"wm", "title", ".", "Quorvantis Translate"});
    tk_->call({"wm", "geometry", ".", "300x200+200+200"});
    pump(600);
  }
  void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      tk_->call({"update"});
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int num(const char* what, const std::string& win = ".") {
    return std::atoi(tk_->call({"winfo", what, win}).c_str());
  }

  std::shared_ptr<tk::Interp> tk_;
  std::unique_ptr<platform::WindowSystem> ws_;
};

TEST_F(OwnWindowWm, TitleBarOfOurFrameIsOursAndAnotherProgramsIsNot) {
  void* display = tk_->x_display();
  const int x = num("rootx"), y = num("rooty");
  ASSERT_GT(y, 8) << "the manager framed the window";
  // Another program's managed window, with a title bar of its own, beside ours.
  test::ChildProcess other({"xmessage", "-geometry", "+700+200", "Save the current document"}, {},
                           test::make_temp_dir("own_window") / "log");
  pump(800);
  struct Case {
    const char* name;
    int x, y;
    bool ours;
  };
  const Case cases[] = {
      {"inside our window", x + 100, y + 100, true},
      {"our title bar", x + 100, y - 6, true},
      {"another program's title bar", 760, y - 6, false},
      {"another program's window", 760, y + 20, false},
      {"the bare root", 100, 700, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ws_->owns_window_at(display, c.x, c.y), c.ours) << c.name;
}

}  // namespace
}  // namespace qv
