// Under a window manager (openbox on the test's Xvfb): the save dialog, which the manager stacks, and the context
// menu of a float open above the float and the annotation toolbar, and stay there while they are open.
#include "float_fixture.h"

namespace qv {
namespace {

using FloatStacking = FloatToolbar;

TEST_F(FloatStacking, SaveDialogAndMenuLieAboveTheFloatAndTheToolbar) {
  FloatContext& f = open({100, 100, 900, 400});
  ASSERT_TRUE(above(toolbar(), f.win));

  // The dialog waits in its own event loop: look at the screen from a timer, then cancel it as a user would.
  std::string dialog;
  bool over_float = false, over_toolbar = false, still_over = false;
  tk_->after(800, [&] {
    for (const std::string& w : shot_->cover_windows())
      if (tk({"winfo", "class", w}) == "TkFDialog") dialog = w;
    if (dialog.empty()) return;
    over_float = above(dialog, f.win);
    over_toolbar = above(dialog, toolbar());
    tk_->after(300, [&] {  // thirty passes of the toolbar's loop later
      still_over = above(dialog, toolbar()) && above(dialog, f.win);
      test::run_capture({"xdotool", "key", "Escape"});
    });
  });
  tk_->after(8000, [&] { tk({"destroy", dialog}); });  // never left hanging
  shot_->_save_float_image();
  ASSERT_FALSE(dialog.empty()) << "the dialog opened";
  EXPECT_TRUE(over_float) << "the file list and the Save button show";
  EXPECT_TRUE(over_toolbar);
  EXPECT_TRUE(still_over);
  pump(200);
  EXPECT_TRUE(above(toolbar(), f.win)) << "once it is gone the float and its toolbar are on top again";

  click_at({500, 250}, 3);
  const std::string menu = shot_->context_menu();
  ASSERT_EQ(tk({"winfo", "ismapped", menu}), "1");
  pump(300);
  EXPECT_TRUE(above(menu, f.win));
  EXPECT_TRUE(above(menu, toolbar())) << "no row of the menu under the toolbar";
  xdo({"key", "Escape"});
}

}  // namespace
}  // namespace qv
