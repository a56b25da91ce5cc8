#include "hover/hover_parts.h"

#include <chrono>
#include <memory>
#include <thread>

#include "hover/hover_view.h"
#include "hover/latch.h"
#include "hover/own_windows.h"

namespace qv {
namespace {

constexpr std::chrono::milliseconds kClearWait{1000};

}  // namespace

bool run_on_ui(tk::Interp& ui, std::function<void()> fn, std::chrono::milliseconds timeout) {
  // Shared with the posted call, so the latch still exists if that call runs after the wait has
  // timed out.
  auto done = std::make_shared<Latch>();
  ui.post([fn = std::move(fn), done] {
    fn();
    done->open();
  });
  return done->wait(timeout);
}

ClearedCapture::ClearedCapture(ScreenCapture& capture, tk::Interp& ui, std::function<GrabClearing()> clear)
    : _capture(capture), _ui(ui), _clear(std::move(clear)) {}

CaptureResult ClearedCapture::capture_around_mouse(int x, int y) {
  auto cleared = std::make_shared<GrabClearing>();
  if (!run_on_ui(_ui, [this, cleared] { *cleared = _clear(); }, kClearWait)) cleared = std::make_shared<GrabClearing>();
  if (cleared->hid) std::this_thread::sleep_for(HoverView::kRepaint);
  CaptureResult cap = _capture.capture_around_mouse(x, y);
  blank_rects(cap.image, {cap.left, cap.top}, cleared->blank);
  return cap;
}

}  // namespace qv
