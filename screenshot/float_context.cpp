#include "screenshot/float_context.h"

#include <opencv2/imgproc.hpp>

#include "screenshot/font_fitting.h"
#include "screenshot/photo_image.h"

namespace qv {
namespace {

int next_float_number() {
  static int n = 0;
  return ++n;
}

std::string geometry(int w, int h, Point at) {
  return tk::geometry(w, h, at.x, at.y);
}

// Overlay texts are drawn with the face their sizes were fitted with.
const tk::Arg font(int size) { return tk::Arg{overlay_font_family(), size}; }

}  // namespace

FloatContext::FloatContext(tk::Interp& tk, platform::WindowSystem& ws, const Image& region_img, Point origin)
    : win(".qv_float" + std::to_string(next_float_number())),
      canvas(win + ".c"),
      offset(origin),
      original_img(region_img.mat().clone()),
      _tk(tk),
      _ws(ws),
      _photo("qv_photo_" + win.substr(1)),
      _timers(tk),
      _commands(tk) {
  const int w = original_img.width(), h = original_img.height();
  _tk.call({"toplevel", win, "-borderwidth", 0, "-highlightthickness", 0});
  _tk.call({"wm", "overrideredirect", win, 1});
  _tk.call({"wm", "attributes", win, "-topmost", 1});
  _tk.call({"wm", "geometry", win, geometry(w, h, offset)});
  _tk.call({"canvas", canvas, "-width", w, "-height", h, "-highlightthickness", 0, "-borderwidth", 0});
  _tk.call({"pack", canvas, "-fill", "both", "-expand", 1});
}

FloatContext::~FloatContext() { destroy_window(); }

void FloatContext::destroy_window() {
  _timers.cancel_all();
  engine.reset();
  _tk.eval({"destroy", win});
  _tk.eval({"image", "delete", _photo});
}

bool FloatContext::exists() const { return _tk.eval({"winfo", "exists", win}).value == "1"; }

platform::NativeWindow FloatContext::native() const { return {_tk.x_display(), _tk.x_window(win)}; }

int FloatContext::_text_height(const std::string& text, int size) {
  const auto id = _tk.eval({canvas, "create", "text", 0, 0, "-anchor", "nw", "-text", text, "-font", font(size)});
  if (!id.ok) return size;
  const auto box = canvas_bbox(_tk, canvas, id.value);
  _tk.eval({canvas, "delete", id.value});
  return box ? (*box)[3] - (*box)[1] : size;
}

void FloatContext::render() {
  if (!exists()) return;
  _tk.eval({canvas, "delete", "base", "annot", "sel_highlight"});
  const double z = display.zoom_level;
  const int ow = original_img.width(), oh = original_img.height();
  const int nw = zoomed(ow, z), nh = zoomed(oh, z);
  if (z != 1.0) {
    cv::Mat scaled;
    cv::resize(original_img.mat(), scaled, cv::Size(std::max(nw, 1), std::max(nh, 1)), 0, 0, cv::INTER_LANCZOS4);
    put_rgb_photo(_tk, _photo, Image(std::move(scaled)));
  } else {
    put_rgb_photo(_tk, _photo, original_img);
  }
  _tk.eval({canvas, "create", "image", 0, 0, "-anchor", "nw", "-image", _photo, "-tags", "base"});

  if (display.translation_shown()) {
    for (const OverlayText& t : display.translate_results) {
      const CanvasBox b = translation_box(t, z);
      const int s = zoomed_font(t.font_size, z);
      _tk.eval({canvas, "create", "rectangle", b.left, b.top, b.right, b.bottom, "-fill", "#FFFFFF", "-outline", "",
                "-tags", tk::Arg{"base", "trans_bg"}});
      _tk.eval({canvas, "create", "text", b.left, centred_text_top(b, _text_height(t.text, s)), "-anchor", "nw",
                "-text", t.text, "-fill", "#E53935", "-font", font(s), "-tags", tk::Arg{"base", "trans_text"}});
    }
  }
  if (display.recognition_shown()) {
    for (const OverlayText& t : display.ocr_overlay_results) {
      const auto b = recognition_box(t, z, nw, nh);
      if (!b) continue;
      const int s = zoomed_font(t.font_size, z);
      _tk.eval({canvas, "create", "rectangle", b->left, b->top, b->right, b->bottom, "-fill", "#E3F2FD", "-outline",
                "#90CAF9", "-width", 1, "-tags", tk::Arg{"base", "ocr_bg"}});
      _tk.eval({canvas, "create", "text", b->left, centred_text_top(*b, _text_height(t.text, s)), "-anchor", "nw",
                "-text", t.text, "-fill", "#1565C0", "-font", font(s), "-tags", tk::Arg{"base", "ocr_text"}});
    }
  }
  _tk.eval({"wm", "geometry", win, geometry(nw, nh, offset)});
  _tk.eval({canvas, "configure", "-width", nw, "-height", nh});
  if (engine) {
    engine->set_view_params(z, 0, ow, oh);
    engine->render_all();
  }
}

void FloatContext::move_to(Point p) {
  offset = p;
  _tk.eval({"wm", "geometry", win, "+" + std::to_string(p.x) + "+" + std::to_string(p.y)});
  // Carried out at once: a move left pending is lost if a restack's ConfigureNotify arrives first.
  _tk.eval({"update", "idletasks"});
}

void FloatContext::apply_alpha() {
  if (display.penetrate_mode)
    _ws.set_opacity(native(), display.float_alpha);
  else
    _tk.eval({"wm", "attributes", win, "-alpha", display.float_alpha});
}

void FloatContext::set_click_through(bool enable) {
  if (!exists()) return;
  if (_ws.set_click_through(native(), enable)) _input_passes = enable;
  _ws.set_opacity(native(), display.float_alpha);
}

}  // namespace qv
