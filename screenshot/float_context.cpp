#include "screenshot/float_context.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>

#include "screenshot/font_fitting.h"
#include "screenshot/photo_image.h"

namespace qv {
namespace {

// Numbers are not reused, so the names built from them stay distinct after a float is closed: the
// first float gets .qv_float1, .qv_float1.c and qv_photo_qv_float1.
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

// canvas and _photo are built from win, so win must stay declared before them in the class.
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
  // Set before Tk first maps the window, so that the window manager neither decorates nor places
  // it.
  _tk.call({"wm", "overrideredirect", win, 1});
  _tk.call({"wm", "attributes", win, "-topmost", 1});
  _tk.call({"wm", "geometry", win, geometry(w, h, offset)});
  _tk.call({"canvas", canvas, "-width", w, "-height", h, "-highlightthickness", 0, "-borderwidth", 0});
  _tk.call({"pack", canvas, "-fill", "both", "-expand", 1});
}

FloatContext::~FloatContext() { destroy_window(); }

// May run twice, as the destructor calls it again; the results of the Tk commands are therefore
// not looked at. Timers stop first so that none fires on a destroyed window, and the engine goes
// while its canvas still exists.
void FloatContext::destroy_window() {
  _timers.cancel_all();
  engine.reset();
  _tk.eval({"destroy", win});
  _tk.eval({"image", "delete", _photo});
}

bool FloatContext::exists() const { return _tk.eval({"winfo", "exists", win}).value == "1"; }

platform::NativeWindow FloatContext::native() const { return {_tk.x_display(), _tk.x_window(win)}; }

void FloatContext::take_focus() {
  _tk.eval({"focus", "-force", win});
  _ws.take_focus(native());
}

// Measures by creating the text on the canvas, reading its bounding box and deleting it again. If
// either step fails, the font size stands in for the height.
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
  // The image item carries the tag "base" and is gone now, though _image_item still holds its id.
  // Clearing _drawn gets _draw_image() past its early return, unless no part of a large image is
  // on the screen; then no image is drawn until a move brings it into view.
  _drawn = {};
  _draw_image(nw, nh);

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
  // Both overlays can be on at once, because add_translation() leaves show_ocr_overlay alone; the
  // recognition boxes then lie on top.
  if (display.recognition_shown()) {
    for (const OverlayText& t : display.ocr_overlay_results) {
      // Clipped to the whole zoomed image, not to the part in the photo, so the boxes are already
      // in place when a move shows another part.
      const auto b = recognition_box(t, z, nw, nh);
      if (!b) continue;
      const int s = zoomed_font(t.font_size, z);
      _tk.eval({canvas, "create", "rectangle", b->left, b->top, b->right, b->bottom, "-fill", "#E3F2FD", "-outline",
                "#90CAF9", "-width", 1, "-tags", tk::Arg{"base", "ocr_bg"}});
      _tk.eval({canvas, "create", "text", b->left, centred_text_top(*b, _text_height(t.text, s)), "-anchor", "nw",
                "-text", t.text, "-fill", "#1565C0", "-font", font(s), "-tags", tk::Arg{"base", "ocr_text"}});
    }
  }
  // Window and canvas take the full zoomed size even when only a part is drawn, so canvas
  // coordinates are the same in both cases.
  _tk.eval({"wm", "geometry", win, geometry(nw, nh, offset)});
  _tk.eval({canvas, "configure", "-width", nw, "-height", nh});
  if (engine) {
    engine->set_view_params(z, 0, ow, oh);
    engine->render_all();
  }
}

// Overlays and annotations are not redrawn, as their canvas coordinates do not depend on the
// window's position. The offset is set first because _draw_image() works out the visible part from
// it.
void FloatContext::move_to(Point p) {
  offset = p;
  _tk.eval({"wm", "geometry", win, "+" + std::to_string(p.x) + "+" + std::to_string(p.y)});
  // Carried out at once: a move left pending is lost if a restack's ConfigureNotify arrives first.
  _tk.eval({"update", "idletasks"});
  const double z = display.zoom_level;
  const int nw = zoomed(original_img.width(), z), nh = zoomed(original_img.height(), z);
  if (_drawn != CanvasBox{0, 0, nw, nh}) _draw_image(nw, nh);  // a part only: the screen now shows another
}

// The region at the zoom, or the part of it the screen shows when the whole would be too large. The image item
// stays the lowest one, so a new part goes under the overlays already drawn.
void FloatContext::_draw_image(int nw, int nh) {
  auto number = [&](const char* what) { return std::atoi(_tk.eval({"winfo", what, "."}).value.c_str()); };
  const CanvasBox part = drawn_part(nw, nh, offset.x, offset.y, number("screenwidth"), number("screenheight"));
  // Without the test for an empty id, a first draw with an empty part would match the initial
  // _drawn and create no image item.
  if (part == _drawn && !_image_item.empty()) return;
  const double z = display.zoom_level;
  // An empty part still gives a valid image of 1 × 1.
  const int w = std::max(part.right - part.left, 1), h = std::max(part.bottom - part.top, 1);
  if (z == 1.0 && part == CanvasBox{0, 0, nw, nh}) {
    put_rgb_photo(_tk, _photo, original_img);
  } else if (part == CanvasBox{0, 0, nw, nh}) {
    cv::Mat scaled;
    cv::resize(original_img.mat(), scaled, cv::Size(w, h), 0, 0, cv::INTER_LANCZOS4);
    put_rgb_photo(_tk, _photo, Image(std::move(scaled)));
  } else if (z == 1.0) {
    // At zoom 1.0 canvas pixels are region pixels, so the part is cut out without resampling.
    put_rgb_photo(_tk, _photo, Image(original_img.mat()(cv::Rect(part.left, part.top, w, h)).clone()));
  } else {
    // Canvas pixel (x, y) of the part samples the region at ((x + left + 0.5) / z − 0.5, ...), as the whole
    // zoomed image would.
    const cv::Matx23d to_region(1 / z, 0, (part.left + 0.5) / z - 0.5, 0, 1 / z, (part.top + 0.5) / z - 0.5);
    // At zoom 2 with part.left 100, x = 0 samples region x = 100.5 / 2 − 0.5 = 49.75.
    // WARP_INVERSE_MAP is needed because the matrix leads from drawn pixels to region pixels;
    // BORDER_REPLICATE keeps a border colour from blending in where the filter reaches past the
    // region.
    cv::Mat scaled;
    cv::warpAffine(original_img.mat(), scaled, to_region, cv::Size(w, h), cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    put_rgb_photo(_tk, _photo, Image(std::move(scaled)));
  }
  _drawn = part;
  // After render() has deleted the item, its old id has no type and a new item is created.
  if (!_image_item.empty() && _tk.eval({canvas, "type", _image_item}).value == "image") {
    _tk.eval({canvas, "coords", _image_item, part.left, part.top});
  } else {
    _image_item = _tk.call({canvas, "create", "image", part.left, part.top, "-anchor", "nw", "-image", _photo,
                            "-tags", "base"});
    // Overlays may already be there without an image, when the float was redrawn off the screen
    // and then moved back.
    _tk.eval({canvas, "lower", _image_item});
  }
}

void FloatContext::apply_alpha() {
  if (display.penetrate_mode)
    _ws.set_opacity(native(), display.float_alpha);
  else
    _tk.eval({"wm", "attributes", win, "-alpha", display.float_alpha});
}

void FloatContext::set_click_through(bool enable) {
  if (!exists()) return;
  // If the window system refuses, input_passes() keeps its earlier value; the opacity is set
  // either way.
  if (_ws.set_click_through(native(), enable)) _input_passes = enable;
  _ws.set_opacity(native(), display.float_alpha);
}

}  // namespace qv
