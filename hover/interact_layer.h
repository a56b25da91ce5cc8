#pragma once
// The click-through interaction layers: marks over each recognised line (highlight) or a dot after it (dot), with
// the line's translation shown beside it while the pointer is on the mark.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/config.h"
#include "hover/hover_trigger.h"
#include "hover/interact_layer_model.h"
#include "hover/tk_window.h"

namespace qv {

class InteractLayer : public HookLayer, public std::enable_shared_from_this<InteractLayer> {
 public:
  // Any thread: makes the object only; the window comes with `show` on the UI thread.
  InteractLayer(LayerKind kind, std::shared_ptr<tk::Interp> tk, Config& config, platform::WindowSystem& ws);
  ~InteractLayer() override;

  // UI thread. `region` (screen pixels) joins the layer's area: a range mark's selected region.
  void show(std::vector<InteractLine> lines, int scr_left, int scr_top, std::optional<BoxRect> region = std::nullopt);
  void hide();
  // Takes the window off screen for a while (a selection freezes the screen) and brings it back as it is then.
  void suspend() { window_.withdraw(); }
  void resume() { window_.restore(); }
  void mark_truncated(const std::vector<size_t>& indices);
  void on_mouse_move(int x, int y);
  // Stores a cleaned translation and shows it where it belongs.
  void _on_line_translated(size_t idx, const std::string& text);

  // Any thread.
  bool visible() const override { return model_.visible(); }
  bool is_in_area(int x, int y) const override { return model_.is_in_area(x, y); }
  void post_mouse_move(int x, int y) override;
  void post_hide() override;
  // Hands an eager translation to the UI thread; it is dropped there if the layer was hidden meanwhile.
  void post_line_translated(size_t idx, std::string text);

  const InteractLayerModel& model() const { return model_; }
  const std::string& window_path() const { return window_.path(); }

  static constexpr const char* BG_LIGHT = "#E8F0FE";
  static constexpr const char* BG_HOVER = "#B3D4FC";
  static constexpr const char* BG_DONE = "#D4E6FC";
  static constexpr const char* BORDER_LIGHT = "#C8D8F0";
  static constexpr const char* BORDER_DONE = "#7BA7E0";
  static constexpr const char* DOT_EMPTY = "#90CAF9";
  static constexpr const char* DOT_FILLED = "#1E88E5";
  static constexpr const char* DOT_HOVER = "#0D47A1";
  static constexpr const char* TRUNCATED_COLOR = "#FF9800";

 private:
  void _on_hover(int idx);
  void _on_unhover(int idx);
  void _colour_line(size_t idx, const char* fill, const char* outline);
  void _show_translation_for_idx(size_t idx, const std::string& text);
  void _hide_translation();
  void _redraw(const std::function<void()>& change);
  // The pointer may already rest on a line: treat its position as a fresh move.
  void _hit_pointer();
  tk::Arg font() const;

  std::shared_ptr<tk::Interp> tk_;
  Config& config_;
  InteractLayerModel model_;
  KeyedWindow window_;
  std::vector<std::string> _item_ids;  // the rectangle (highlight) or dot of each line
  std::string _trans_id, _bg_id;
  LayerLayout layout_;
};

}  // namespace qv
