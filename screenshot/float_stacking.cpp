// How the floats and the windows that cover them are kept in order on the screen. A window manager stacks the
// dialogs and popups it manages under the override-redirect floats: while a cover is open the floats it lies over go
// below it, and once the last one closes they come back on top in their order.
#include <map>
#include <sstream>

#include "common/window_stacking.h"
#include "screenshot/screenshot_translator.h"

namespace qv {

std::vector<ScreenshotTranslator::ShownCover> ScreenshotTranslator::_shown_covers() const {
  std::vector<ShownCover> covers;
  auto add_if_shown = [&](const std::string& w, std::shared_ptr<FloatContext> over) {
    if (!w.empty() && _tk->eval({"winfo", "ismapped", w}).value == "1") covers.push_back({w, std::move(over)});
  };
  add_if_shown(_selection.sel_win, nullptr);
  add_if_shown(_menu, nullptr);
  add_if_shown(_dialog, nullptr);
  // A popup lies over the float it came from only; one whose float is gone lies over none.
  for (const auto& popup : _popups) {
    const auto from = _popup_floats.find(popup->window());
    if (auto ctx = from == _popup_floats.end() ? nullptr : from->second.lock()) add_if_shown(popup->window(), ctx);
  }
  // A float's own toplevels (its hints, the save dialog) belong above it.
  for (const auto& ctx : _float_contexts) {
    std::istringstream children(_tk->eval({"winfo", "children", ctx->win}).value);
    for (std::string child; children >> child;)
      if (_tk->eval({"winfo", "toplevel", child}).value == child) add_if_shown(child, nullptr);
  }
  return covers;
}

std::vector<std::string> ScreenshotTranslator::cover_windows() const {
  auto& toolbar = _p.annotations.toolbar;
  const auto served = toolbar ? _context_of_engine(toolbar->owner()) : nullptr;
  std::vector<std::string> paths;
  for (const ShownCover& c : _shown_covers())
    if (!c.over || c.over == served) paths.push_back(c.path);
  return paths;
}

void ScreenshotTranslator::_watch_covers() {
  if (_cover_watch) return;
  _cover_watch = _timers.after(0, [this] {
    _cover_watch = 0;
    _keep_covers_above();
  });
}

// A window manager maps a window it manages some time after Tk asks: the floats are put in order once it shows.
void ScreenshotTranslator::_watch_covers_when_mapped(const std::string& path) {
  if (_on_cover_mapped.empty()) _on_cover_mapped = _stacking_commands.add([this] { _watch_covers(); });
  _tk->eval({"bind", path, "<Map>", _on_cover_mapped});
  _watch_covers();
}

void ScreenshotTranslator::_keep_covers_above() {
  platform::WindowSystem& ws = _p.window_system;
  void* display = _tk->x_display();
  std::map<unsigned long, platform::NativeWindow> floats;
  std::map<const FloatContext*, unsigned long> float_ids;
  for (const auto& ctx : _float_contexts)
    if (const unsigned long id = ctx->exists() ? ws.screen_toplevel(ctx->native()) : 0) {
      floats[id] = ctx->native();
      float_ids[ctx.get()] = id;
    }
  std::vector<unsigned long> pinned;
  for (const auto& entry : floats) pinned.push_back(entry.first);
  std::vector<Cover> covers;
  for (const ShownCover& c : _shown_covers()) {
    const unsigned long id = ws.screen_toplevel({display, _tk->x_window(c.path)});
    if (!id) continue;
    if (!c.over)
      covers.push_back({id, {}});
    else if (const auto over = float_ids.find(c.over.get()); over != float_ids.end())
      covers.push_back({id, {over->second}});
  }
  if (covers.empty()) {
    if (_floats_sunk)
      for (unsigned long id : ws.stack_order(display))
        if (floats.count(id)) ws.raise_window(floats[id]);
    _floats_sunk = false;
    return;
  }
  for (const Restack& move : sink_below_covers(ws.stack_order(display), pinned, covers)) {
    ws.restack(floats[move.window], move.sibling, false);
    _floats_sunk = true;
  }
  _cover_watch = _timers.after(20, [this] {
    _cover_watch = 0;
    _keep_covers_above();
  });
}

}  // namespace qv
