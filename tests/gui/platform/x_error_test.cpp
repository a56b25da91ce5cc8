// A failed window request on the toolkit's own connection: one console line, and the process goes on.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>

#include "platform/components.h"
#include "tk/interp.h"

namespace qv {
namespace {

TEST(XErrors, AFailedRequestIsOneConsoleLineNotTheEndOfTheProcess) {
  platform::init_window_system_threads();  // as the program starts: before the toolkit opens its display
  std::string error;
  auto tk = tk::Interp::create("x_error_tests", &error);
  ASSERT_TRUE(tk) << error;
  auto* display = static_cast<Display*>(tk->x_display());
  ::testing::internal::CaptureStdout();
  // A pixmap past the server's limits, as a window drawn for thousands of characters once asked for.
  const Pixmap huge = XCreatePixmap(display, DefaultRootWindow(display), 40000, 40000, DefaultDepth(display, 0));
  XSync(display, False);
  tk->call({"update"});
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("[窗口] X 错误"), std::string::npos) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_EQ(tk->call({"winfo", "exists", "."}), "1") << "the toolkit goes on";
  (void)huge;
}

}  // namespace
}  // namespace qv
