// A float's commands: selecting and copying texts, the image on the clipboard, saving, the context menu and the
// delete dialog. The clipboard is read back as another X client reads it.
#include <fstream>
#include <random>

#include "clipboard_reader.h"
#include "screenshot_fixture.h"

namespace qv {
namespace {

class CommandsTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    make_translator();
    shot_->_show_and_translate(solid(300, 120, {90, 90, 200}), 200, 200);
    pump(100);
    f_ = shot_->float_contexts().front().get();
  }
  std::optional<std::string> clipboard(const std::string& target) {
    pump(20);  // Tk's claim leaves its connection before the reader asks on another
    return test::read_clipboard(target, [&] { tk_->eval({"update"}); });
  }
  // Labels of a menu's entries, separators as "-".
  std::vector<std::string> entries(const std::string& menu) {
    std::vector<std::string> out;
    const int last = tk_int({menu, "index", "end"});
    for (int i = 0; i <= last; ++i)
      out.push_back(tk({menu, "type", i}) == "separator" ? "-" : tk({menu, "entrycget", i, "-label"}));
    return out;
  }
  void translated(std::vector<OverlayText> results) {
    f_->display.translate_results = std::move(results);
    shot_->_render_float_canvas();
    pump(50);
  }
  std::string last_hint() { return tk({f_->win + ".hint" + std::to_string(hints_), "winfo", "exists"}); }
  std::string hint_text(int n) { return tk({f_->win + ".hint" + std::to_string(n) + ".l", "cget", "-text"}); }

  FloatContext* f_ = nullptr;
  int hints_ = 0;
};

TEST_F(CommandsTest, APressSelectsATranslationAndCtrlCCopiesIt) {
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "译";
  translated({{"保存文档", 10, 10, 150, 30, 12}, {fifty, 10, 60, 280, 30, 8}});

  move(230, 225);
  xdo({"click", "1"});
  EXPECT_FALSE(tk({f_->canvas, "find", "withtag", "sel_highlight"}).empty());
  EXPECT_EQ(hint_text(1), "已选中，Ctrl+C复制");
  ::testing::internal::CaptureStdout();
  xdo({"key", "ctrl+c"});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[截图翻译] 已复制: 保存文档...\n");
  EXPECT_EQ(clipboard("UTF8_STRING"), "保存文档");
  EXPECT_EQ(hint_text(2), "已复制：保存文档");

  // A double click copies at once; the hint shows 30 characters of a longer text.
  move(230, 275);
  xdo({"click", "--repeat", "2", "--delay", "80", "1"});
  EXPECT_EQ(clipboard("UTF8_STRING"), fifty);
  EXPECT_EQ(hint_text(4), "已复制：" + fifty.substr(0, 30 * 3) + "...");

  // A redraw ends the selection: Ctrl+C copies nothing until a text is selected again.
  shot_->_render_float_canvas();
  EXPECT_TRUE(tk({f_->canvas, "find", "withtag", "sel_highlight"}).empty());
  ::testing::internal::CaptureStdout();
  xdo({"key", "ctrl+c"});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(CommandsTest, TheMenuCopiesTranslationsTopLineFirstAndClosesItsFloat) {
  move(300, 250);
  xdo({"click", "3"});
  const std::string menu = shot_->context_menu();
  ASSERT_FALSE(menu.empty());
  EXPECT_EQ(entries(menu),
            (std::vector<std::string>{"保存图片", "复制截图", "-", "进入标注模式(B)", "复制翻译", "-", "关闭"}));
  EXPECT_EQ(entries(menu + ".copies"), (std::vector<std::string>{"(无翻译内容)"}));
  EXPECT_EQ(tk({menu + ".copies", "entrycget", 0, "-state"}), "disabled");
  tk({"::tk::MenuUnpost", menu});

  // Results that arrived bottom line first.
  translated({{"第二行", 10, 60, 100, 30, 9}, {"第一行", 10, 10, 100, 30, 9}});
  f_->display.ocr_overlay_results = {{"Save", 5, 5, 40, 20, 9}};
  f_->display.show_ocr_overlay = true;
  move(300, 250);
  xdo({"click", "3"});
  EXPECT_EQ(entries(menu)[2], "清除识别浮层");
  EXPECT_EQ(entries(menu + ".copies"), (std::vector<std::string>{"1. 第一行", "2. 第二行", "-", "复制全部"}));
  tk({menu + ".copies", "invoke", 3});
  EXPECT_EQ(clipboard("UTF8_STRING"), "第一行\n第二行");
  tk({menu, "invoke", 2});
  EXPECT_FALSE(f_->display.show_ocr_overlay);
  EXPECT_TRUE(f_->display.ocr_overlay_results.empty());
  tk({"::tk::MenuUnpost", menu});

  // The menu of a float that is not current acts on that float.
  shot_->_show_and_translate(solid(100, 100, {10, 10, 10}), 700, 500);
  pump(80);
  move(300, 250);
  xdo({"click", "3"});
  tk({menu, "invoke", entries(menu).size() - 1});
  ASSERT_EQ(shot_->float_contexts().size(), 1u);
  EXPECT_EQ(shot_->float_contexts().front()->offset, (Point{700, 500}));
}

TEST_F(CommandsTest, TheImageGoesToTheClipboardAsCapturedWhateverIsDrawnOverIt) {
  translated({{"保存文档", 10, 10, 150, 30, 12}});
  f_->display.zoom_level = 2.0;
  shot_->_render_float_canvas();
  shot_->_copy_screenshot_image();
  EXPECT_EQ(clipboard("TARGETS"), "TARGETS TIMESTAMP image/png");
  auto png = clipboard("image/png");
  ASSERT_TRUE(png);
  std::ofstream(dir_ / "copied.png", std::ios::binary) << *png;
  auto back = read_image_file(dir_ / "copied.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 300);
  EXPECT_EQ(cv::norm(back->mat(), f_->original_img.mat(), cv::NORM_INF), 0);

  // A large image goes over in chunks.
  cv::Mat noise(600, 500, CV_8UC3);
  cv::randu(noise, 0, 256);
  shot_->_show_and_translate(Image(noise), 100, 100);
  pump(80);
  shot_->_copy_screenshot_image();
  png = clipboard("image/png");
  ASSERT_TRUE(png);
  EXPECT_GT(png->size(), 300000u);
  std::ofstream(dir_ / "noise.png", std::ios::binary) << *png;
  back = read_image_file(dir_ / "noise.png");
  ASSERT_TRUE(back);
  EXPECT_EQ(cv::norm(back->mat(), noise, cv::NORM_INF), 0);

  // A text copied later replaces the image.
  shot_->_copy_text("文字");
  EXPECT_EQ(clipboard("UTF8_STRING"), "文字");
  EXPECT_FALSE(clipboard("image/png"));
}

TEST_F(CommandsTest, SavingWritesTheFormatTheChosenNameAsksFor) {
  struct Case {
    std::string typed;
    std::string written;  // empty: nothing is written
    std::string magic;
  } cases[] = {{"shot", "shot.png", "\x89PNG"}, {"photo.jpg", "photo.jpg", "\xFF\xD8\xFF"}, {"odd.xyz", "", ""}};
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.typed).string();
    // The dialog is modal: type the name once it is up.
    tk_->after(700, [&] {
      // The name entry holds the proposed name: to its start, then delete to its end (Tk's entry keys).
      test::run_capture({"xdotool", "key", "--clearmodifiers", "ctrl+a", "ctrl+k"});
      test::run_capture({"xdotool", "type", "--delay", "5", path});
      test::run_capture({"xdotool", "key", "Return"});
    });
    ::testing::internal::CaptureStdout();
    shot_->_save_float_image();
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (c.written.empty()) {
      EXPECT_NE(out.find("[截图翻译] 保存图片失败: "), std::string::npos) << out;
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    const std::string file = (dir_ / c.written).string();
    EXPECT_EQ(out, "[截图翻译] 图片已保存: " + file + "\n");
    std::ifstream in(file, std::ios::binary);
    std::string head(c.magic.size(), '\0');
    in.read(head.data(), head.size());
    EXPECT_EQ(head, c.magic) << c.typed;
    auto back = read_image_file(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 300);
  }
}

TEST_F(CommandsTest, ADoubleClickOnThePlainImageAsksBeforeDeleting) {
  move(300, 250);
  xdo({"click", "--repeat", "2", "--delay", "80", "1"});
  const std::string dialog = shot_->delete_dialog();
  ASSERT_FALSE(dialog.empty());
  EXPECT_EQ(tk({"winfo", "rootx", dialog}), std::to_string(200 + 150 - 150));
  EXPECT_EQ(tk({"winfo", "rooty", dialog}), std::to_string(200 + 60 - 48));
  xdo({"key", "Return"});
  EXPECT_EQ(tk({"winfo", "exists", dialog}), "0") << "Return answers no";
  EXPECT_EQ(shot_->float_contexts().size(), 1u);

  xdo({"click", "--repeat", "2", "--delay", "80", "1"});
  ASSERT_EQ(tk({"winfo", "exists", dialog}), "1");
  tk({dialog + ".row.yes", "invoke"});
  pump(50);
  EXPECT_TRUE(shot_->float_contexts().empty());
  EXPECT_EQ(tk({"winfo", "exists", dialog}), "0");
}

}  // namespace
}  // namespace qv
