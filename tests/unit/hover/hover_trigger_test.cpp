#include "hover/hover_trigger.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "hover/interact_layer_model.h"

namespace qv {
namespace {

// Keeps every armed shot so a test can fire a superseded one late, as a slow timer thread would.
class ManualTimer : public OneShotTimer {
 public:
  struct Shot {
    double seconds;
    std::function<void()> fn;
  };
  // One `pending` flag serves all shots: arming again makes the new shot the one that fire() runs,
  // while the older callbacks stay in `shots`.
  void arm(double seconds, std::function<void()> fn) override {
    shots.push_back({seconds, std::move(fn)});
    pending = true;
  }
  // Drops the flag but keeps the callbacks, so a kept callback can still be called after a cancel
  // and the trigger itself has to turn it away.
  void cancel() override { pending = false; }
  void fire() {
    // A failure here returns from fire() alone; the calling test goes on.
    ASSERT_TRUE(pending);
    // Cleared before the callback runs, because the callback may arm again during a cooldown and
    // that new `pending = true` has to survive.
    pending = false;
    shots.back().fn();
  }
  std::vector<Shot> shots;
  bool pending = false;
};

// A layer as the hook sees it: a real layer model for visibility and area, posts recorded.
class RecordingLayer : public HookLayer {
 public:
  // The layer is visible from the start, showing one line with these edges; a test that needs a
  // hidden one calls model.hide() afterwards.
  RecordingLayer(int left, int top, int right, int bottom) : model(LayerKind::highlight) {
    model.show({{"Open file", left, top, right, bottom}}, 0, 0);
  }
  bool visible() const override { return model.visible(); }
  bool is_in_area(int x, int y) const override { return model.is_in_area(x, y); }
  void post_mouse_move(int x, int y) override { moves.push_back({x, y}); }
  // Counts the request without hiding the model, so the layer still reports itself visible on the
  // next move unless the test hides it.
  void post_hide() override { ++hides; }
  InteractLayerModel model;
  std::vector<Point> moves;
  int hides = 0;
};

// Flags pile up in the order raised and are never cleared here, so has_flag() means "raised at
// some time in this test"; to show that a step raises nothing, compare the list's size before and
// after.
class RecordingHost : public HoverTriggerHost {
 public:
  void set_ui_flag(std::string_view flag) override { flags.emplace_back(flag); }
  bool overlay_visible() const override { return overlay; }
  std::shared_ptr<HookLayer> interact_layer() const override { return layer; }
  std::vector<std::shared_ptr<HookLayer>> range_mark_layers() const override { return marks; }
  // With no `own_window` set, no point is over a window of the program.
  bool over_own_window(int x, int y) const override { return own_window && own_window->contains(x, y); }
  void prepare_recognition() override { ++prepared; }
  bool has_flag(const std::string& f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }

  std::vector<std::string> flags;
  bool overlay = false;
  std::shared_ptr<HookLayer> layer;
  std::vector<std::shared_ptr<HookLayer>> marks;
  std::optional<BoxRect> own_window;
  int prepared = 0;
};

// Hover is switched on for every test of the fixture; those about the off state clear `enabled`
// before their first move.
class HoverTriggerTest : public ::testing::Test {
 protected:
  HoverTriggerTest() : config(std::filesystem::temp_directory_path() / "qv_hover_trigger_unused.json") {
    state.enabled = true;
  }

  // Moves at `t`; the throttle interval is respected by every test that does not test it.
  void move_at(double t, int x, int y) {
    now = t;
    trigger._on_mouse_move(x, y);
  }
  // Leaves the queue empty, so a second call in the same test returns just what was queued since
  // the first.
  std::vector<Point> drain_queue() {
    std::vector<Point> out;
    while (auto p = state.translate_queue.try_take()) out.push_back(*p);
    return out;
  }

  Config config;
  HoverState state;
  RecordingHost host;
  ManualTimer timer;
  double now = 1000.0;
  // Declared last because it is built from the members above, which must exist before it and
  // outlive it. The clock lambda reads `now` at each call, so assigning `now` is enough to move
  // the trigger's time.
  HoverTrigger trigger{config, state, host, timer, [this] { return now; }};
};

TEST_F(HoverTriggerTest, MoveCountsWhenEitherAxisPassesTheThresholdStrictly) {
  struct Case {
    const char* name;
    Point last;
    Point move;
    bool counts;
  };
  const Case cases[] = {
      {"first move after start", {-9999, -9999}, {0, 0}, true},
      {"20 px right", {100, 100}, {120, 100}, false},
      {"21 px right", {100, 100}, {121, 100}, true},
      {"20 px left", {100, 100}, {80, 100}, false},
      {"21 px up", {100, 100}, {100, 79}, true},
      {"15 right and 15 down: not the straight-line distance", {100, 100}, {115, 115}, false},
      {"21 down, 0 across", {100, 100}, {100, 121}, true},
      {"20 down, 0 across", {100, 100}, {100, 120}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoverState s;
    s.enabled = true;
    s.last_trigger.store({c.last.x, c.last.y, kNever});
    ManualTimer t;
    RecordingHost h;
    HoverTrigger trig(config, s, h, t, [] { return 5.0; });
    trig._on_mouse_move(c.move.x, c.move.y);
    EXPECT_EQ(t.pending, c.counts);
    EXPECT_EQ(s._translate_cancel.load(), c.counts);
    EXPECT_EQ(s._pending_position.load(), c.counts ? std::optional<Point>(c.move) : std::nullopt);
    EXPECT_EQ(h.prepared, c.counts ? 1 : 0) << "recognition gets ready while the settle timer runs";
    EXPECT_TRUE(h.has_flag("update_overlays"));
  }
}

// The second move comes 49 ms after the first and is skipped; the third comes 60 ms after the
// first but just 11 ms after the second. If a skipped move restarted the interval, the third would
// be lost too, and steady motion could keep the trigger from ever acting.
TEST_F(HoverTriggerTest, ThrottledMovesOnlyRecordThePointer) {
  move_at(10.0, 500, 500);
  ASSERT_EQ(timer.shots.size(), 1u);
  move_at(10.049, 900, 900);
  EXPECT_EQ(state.mouse_x, 900);
  EXPECT_EQ(state.mouse_y, 900);
  EXPECT_EQ(timer.shots.size(), 1u);
  // The skipped move changes mouse_x and mouse_y but not the waiting position, which still belongs
  // to the armed shot.
  EXPECT_EQ(state._pending_position.load(), (Point{500, 500}));
  move_at(10.06, 901, 901);  // measured from the last processed move, not from the skipped one
  EXPECT_EQ(timer.shots.size(), 2u);
  EXPECT_EQ(state._pending_position.load(), (Point{901, 901}));
}

TEST_F(HoverTriggerTest, SettleQueuesTheArmingPointAndKeepsItPending) {
  config.set(cfg::SETTLE_TIME, 0.15);
  move_at(10.0, 300, 200);
  ASSERT_EQ(timer.shots.size(), 1u);
  EXPECT_DOUBLE_EQ(timer.shots[0].seconds, 0.15);
  now = 10.15;
  timer.fire();
  EXPECT_EQ(drain_queue(), (std::vector<Point>{{300, 200}}));
  const TriggerRecord last = state.last_trigger.load();
  EXPECT_EQ(last.x, 300);
  EXPECT_EQ(last.y, 200);
  EXPECT_DOUBLE_EQ(last.time, 10.15);
  EXPECT_EQ(state._pending_position.load(), (Point{300, 200}));
}

// A shot that fires inside the cooldown is re-armed for what is left of it. The first request is
// made at 10.15 and the next shot fires at 10.25, so 0.2 - 0.1 = 0.1 s remain; at 10.36, 0.21 s
// have passed and the point is queued.
TEST_F(HoverTriggerTest, RestSoonAfterARequestWaitsOutTheCooldown) {
  config.set(cfg::COOLDOWN, 0.2);
  move_at(10.0, 300, 200);
  now = 10.15;
  timer.fire();
  // Takes the first request out, so that the empty queue below speaks for the second rest alone.
  drain_queue();
  move_at(10.2, 400, 200);
  now = 10.25;  // 0.1 s after the first request
  timer.fire();
  EXPECT_TRUE(drain_queue().empty());
  ASSERT_TRUE(timer.pending);
  // Compared with a tolerance, since the difference of two clock values such as 10.25 and 10.15 is
  // not exact in a double.
  EXPECT_NEAR(timer.shots.back().seconds, 0.1, 1e-9);
  now = 10.36;  // the re-armed shot fires (a little late) 0.2 s after the first request
  timer.fire();
  EXPECT_EQ(drain_queue(), (std::vector<Point>{{400, 200}}));
}

TEST_F(HoverTriggerTest, ProtectedResultWindowStaysUntilProtectionEnds) {
  auto layer = std::make_shared<RecordingLayer>(0, 0, 10, 10);
  // Hidden, so that the layer does not take the moves itself and the protection time alone
  // decides.
  layer->model.hide();
  host.layer = layer;
  host.overlay = true;
  state._overlay_protect_until = 13.0;
  // Set beforehand to show that a move during protection does not touch the waiting position.
  state._pending_position.store(Point{1, 1});

  move_at(10.0, 600, 600);
  EXPECT_FALSE(timer.pending);
  EXPECT_FALSE(state._translate_cancel);
  EXPECT_FALSE(host.has_flag("hide_overlay"));
  EXPECT_EQ(state._pending_position.load(), (Point{1, 1}));
  EXPECT_EQ(host.prepared, 0);

  // The move comes exactly at the end time: protection covers times before 13.0 but not 13.0
  // itself.
  move_at(13.0, 700, 700);
  EXPECT_EQ(host.prepared, 1);
  EXPECT_TRUE(host.has_flag("hide_overlay"));
  // The hide is posted although the layer's model is already hidden.
  EXPECT_EQ(layer->hides, 1);
  EXPECT_TRUE(state._translate_cancel);
  EXPECT_TRUE(timer.pending);
  EXPECT_EQ(state._pending_position.load(), (Point{700, 700}));
}

TEST_F(HoverTriggerTest, CountedMoveCancelsTheJobAndEmptiesTheQueue) {
  state.translate_queue.put({1, 1});
  state.translate_queue.put({2, 2});
  // Taken before the move, as a running job would hold it, so the move has to make this very
  // ticket stale.
  const auto ticket = state.job_ticket();
  move_at(10.0, 500, 500);
  EXPECT_TRUE(state._translate_cancel);
  EXPECT_TRUE(drain_queue().empty());
  EXPECT_FALSE(state.job_current(ticket));
}

// A wheel notch scrolls the text under shown results: they go, even protected ones, and a rest at the very point
// of the last request is served again, as after any counted move.
TEST_F(HoverTriggerTest, WheelHidesShownResultsAndCountsAsAMove) {
  struct Case {
    const char* name;
    bool enabled, selection, over_own;
    bool restarts;
    bool shown = true;
  };
  const Case cases[] = {
      {"results shown", true, false, false, true},
      {"nothing shown", true, false, false, true, false},
      {"hover off", false, false, false, false},
      {"under a selection", true, true, false, false},
      {"over the program's own window", true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoverState st;
    st.enabled = c.enabled;
    st.selection_open = c.selection;
    RecordingHost h;
    ManualTimer t;
    double clock = 20.0;
    HoverTrigger trig{config, st, h, t, [&clock] { return clock; }};
    auto layer = std::make_shared<RecordingLayer>(290, 190, 310, 210);
    if (!c.shown) layer->model.hide();
    h.layer = layer;
    h.overlay = c.shown;
    if (c.over_own) h.own_window = BoxRect{0, 0, 1000, 1000};
    st._overlay_protect_until = 30.0;
    st.last_trigger.store({300, 200, 10.0});
    st.translate_queue.put({1, 1});

    trig._on_wheel(300, 200);
    EXPECT_EQ(layer->hides, c.restarts && c.shown ? 1 : 0);
    EXPECT_EQ(h.has_flag("hide_overlay"), c.restarts && c.shown);
    EXPECT_EQ(st._translate_cancel.load(), c.restarts);
    EXPECT_EQ(st.translate_queue.size(), c.restarts ? 0u : 1u);
    ASSERT_EQ(t.pending, c.restarts);
    if (!c.restarts) continue;
    EXPECT_EQ(st._pending_position.load(), (Point{300, 200}));
    clock = 20.2;
    t.fire();
    std::vector<Point> queued;
    while (auto p = st.translate_queue.try_take()) queued.push_back(*p);
    EXPECT_EQ(queued, (std::vector<Point>{{300, 200}})) << "the scrolled text at the same point is read";
  }
}

TEST(HoverState, TicketsGoStaleOnCancelAndOnSwitchingOff) {
  HoverState s;
  s.enabled = true;
  auto ticket = s.job_ticket();
  EXPECT_TRUE(s.job_current(ticket));
  s.cancel_job();  // Esc or a counted move
  EXPECT_TRUE(s._translate_cancel);
  EXPECT_FALSE(s.job_current(ticket));

  // Clears the flag and takes a new ticket, so that the staleness checked next can come from
  // `enabled` alone.
  s._translate_cancel = false;
  ticket = s.job_ticket();
  s.enabled = false;
  EXPECT_FALSE(s.job_current(ticket));
  s.retire_results();  // switching off lets the job run on, but nothing of it is shown
  // With `enabled` true again, the switch can no longer tell an old job from a new one;
  // retire_results() has to have aged the ticket for good.
  s.enabled = true;
  EXPECT_FALSE(s.job_current(ticket)) << "switched off and on again before the result arrived";
  EXPECT_FALSE(s._translate_cancel);
}

TEST_F(HoverTriggerTest, MainWindowRectangleIncludesBothEdges) {
  EXPECT_FALSE(trigger._mouse_in_app_window(0, 0)) << "no main window published";
  // Rect holds left, top, width and height, so this one spans x 100 to 300 and y 100 to 250. (300,
  // 250) is its far corner and still inside, while 301 or 251 is out.
  state.main_window.store(Rect{100, 100, 200, 150});
  struct Case {
    Point p;
    bool inside;
  };
  const Case cases[] = {{{100, 100}, true}, {{300, 250}, true}, {{200, 180}, true},
                        {{99, 180}, false}, {{301, 180}, false}, {{200, 251}, false}, {{200, 99}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(trigger._mouse_in_app_window(c.p.x, c.p.y), c.inside) << c.p.x << "," << c.p.y;
  }
}

TEST_F(HoverTriggerTest, RestInsideTheMainWindowMakesNoRequest) {
  state.main_window.store(Rect{100, 100, 200, 150});
  move_at(10.0, 300, 250);
  now = 10.2;
  timer.fire();
  EXPECT_TRUE(drain_queue().empty());
}

TEST_F(HoverTriggerTest, RestOverAnyOtherWindowOfTheProgramMakesNoRequest) {
  // BoxRect holds edges, unlike the Rect below it: this window ends at x 800, which puts the
  // second rest at 900 outside.
  host.own_window = BoxRect{600, 100, 800, 300};  // the settings window, say, with the main window elsewhere
  state.main_window.store(Rect{0, 0, 100, 100});
  move_at(10.0, 700, 200);
  now = 10.2;
  timer.fire();
  EXPECT_TRUE(drain_queue().empty());
  move_at(10.3, 900, 200);
  now = 10.5;
  timer.fire();
  EXPECT_EQ(drain_queue(), (std::vector<Point>{{900, 200}})) << "outside it the rest is served";
}

// Alt+2 or Alt+3 hold the screen: nothing moves, arms or queues until the selection ends.
TEST_F(HoverTriggerTest, OpenSelectionStopsTheTriggerAndItsPendingShot) {
  move_at(10.0, 500, 500);
  ASSERT_TRUE(timer.pending);
  // The move to (900, 700) below lies outside this mark's area, which would normally have the mark
  // asked to hide.
  auto mark = std::make_shared<RecordingLayer>(100, 100, 200, 120);
  host.marks = {mark};
  state.selection_open = true;
  now = 10.2;
  timer.fire();
  EXPECT_TRUE(drain_queue().empty()) << "a shot armed before the selection opened queues nothing";
  // The first move has already raised flags, so the check is that the list does not grow.
  const size_t flags_before = host.flags.size();
  move_at(10.3, 900, 700);
  EXPECT_FALSE(timer.pending);
  EXPECT_EQ(mark->hides, 0) << "a range mark below the selection is left alone";
  EXPECT_EQ(host.flags.size(), flags_before);
  EXPECT_EQ(state.mouse_x, 900) << "the pointer is still recorded";
  // Put there by hand, to show that requeue_pending() refuses during a selection even when a point
  // is waiting.
  state._pending_position.store(Point{900, 700});
  EXPECT_FALSE(trigger.requeue_pending());
  state.selection_open = false;
  move_at(10.4, 950, 700);
  EXPECT_TRUE(timer.pending);
}

TEST_F(HoverTriggerTest, SupersededSettleShotFiringLateDoesNothing) {
  move_at(10.0, 300, 200);
  // Copied rather than referenced, because the next arm() may reallocate `shots`.
  auto stale = timer.shots.back().fn;
  move_at(10.1, 500, 200);
  ASSERT_EQ(timer.shots.size(), 2u);
  now = 10.2;
  stale();
  EXPECT_TRUE(drain_queue().empty()) << "a stale point was queued";
  EXPECT_EQ(timer.shots.size(), 2u) << "a stale shot replaced the newer timer";
  // The stale callback was called directly, past fire(), so the newer shot must still be the
  // pending one.
  EXPECT_TRUE(timer.pending);
  now = 10.25;
  timer.fire();
  EXPECT_EQ(drain_queue(), (std::vector<Point>{{500, 200}}));
}

// The re-armed shot can be superseded just like the first. The last request is at 10.0, so the
// shot at 10.1 is re-armed; the move at 10.15 then replaces it. At 10.3 the cooldown is over, so
// nothing but being superseded keeps the old shot from queueing (300, 200).
TEST_F(HoverTriggerTest, SupersededCooldownShotNeverReplacesTheNewerTimer) {
  config.set(cfg::COOLDOWN, 0.2);
  state.last_trigger.store({0, 0, 10.0});
  move_at(10.0, 300, 200);
  now = 10.1;
  timer.fire();  // inside the cooldown: re-armed for the same point
  ASSERT_EQ(timer.shots.size(), 2u);
  auto stale_rearm = timer.shots.back().fn;
  move_at(10.15, 500, 200);
  ASSERT_EQ(timer.shots.size(), 3u);
  now = 10.3;
  stale_rearm();
  EXPECT_EQ(timer.shots.size(), 3u);
  EXPECT_TRUE(drain_queue().empty());
  timer.fire();
  EXPECT_EQ(drain_queue(), (std::vector<Point>{{500, 200}}));
}

TEST_F(HoverTriggerTest, RangeMarkLayersTakeMovesAlsoWhileHoverIsOff) {
  state.enabled = false;
  auto first = std::make_shared<RecordingLayer>(100, 100, 200, 120);
  auto second = std::make_shared<RecordingLayer>(300, 100, 400, 120);
  // Same rectangle as `first`, so visibility alone explains why it gets neither moves nor hides.
  auto hidden = std::make_shared<RecordingLayer>(100, 100, 200, 120);
  hidden->model.hide();
  host.marks = {first, second, hidden};

  move_at(10.0, 150, 110);
  EXPECT_EQ(first->moves, (std::vector<Point>{{150, 110}}));
  EXPECT_TRUE(second->moves.empty());
  EXPECT_TRUE(hidden->moves.empty());
  // While one layer takes the move, the others are not asked to hide; that happens when the
  // pointer is over none of them.
  EXPECT_EQ(first->hides + second->hides, 0);

  move_at(10.1, 700, 700);
  EXPECT_EQ(first->hides, 1);
  EXPECT_EQ(second->hides, 1);
  EXPECT_EQ(hidden->hides, 0);
  EXPECT_FALSE(timer.pending);
  // There is no interaction layer in this test, so hover being off raises no "hide_interact"
  // either.
  EXPECT_TRUE(host.flags.empty());
}

TEST_F(HoverTriggerTest, MoveTakenByARangeMarkLayerGoesNoFurther) {
  auto mark = std::make_shared<RecordingLayer>(100, 100, 200, 120);
  host.marks = {mark};
  // Hover is on and the move is far enough to count, yet the mark ends its handling before a flag
  // is raised or a shot armed.
  move_at(10.0, 150, 110);
  EXPECT_EQ(mark->moves.size(), 1u);
  EXPECT_FALSE(timer.pending);
  EXPECT_TRUE(host.flags.empty());
}

TEST_F(HoverTriggerTest, HoverOffAsksToHideAVisibleInteractionLayer) {
  state.enabled = false;
  host.layer = std::make_shared<RecordingLayer>(100, 100, 200, 120);
  move_at(10.0, 150, 110);
  // The whole list is compared: the pointer is inside the layer's area, and still the hide request
  // is the one flag raised.
  EXPECT_EQ(host.flags, (std::vector<std::string>{"hide_interact"}));
  EXPECT_FALSE(timer.pending);
  EXPECT_EQ(host.prepared, 0) << "nothing gets ready while hover is off";
}

TEST_F(HoverTriggerTest, VisibleInteractionLayerTakesMovesInsideItsArea) {
  auto layer = std::make_shared<RecordingLayer>(100, 100, 200, 120);
  host.layer = layer;
  move_at(10.0, 210, 130);  // 10 px outside the line: still the layer's area
  EXPECT_EQ(layer->moves, (std::vector<Point>{{210, 130}}));
  EXPECT_EQ(layer->hides, 0);
  EXPECT_FALSE(timer.pending);

  // The line ends at x 200, and its area reaches 10 px further: 210 is taken by the layer, 211
  // hides it.
  move_at(10.1, 211, 130);
  EXPECT_EQ(layer->hides, 1);
  EXPECT_TRUE(timer.pending) << "the move outside the area goes on to count";
}

TEST_F(HoverTriggerTest, RequeueTakesTheWaitingPointerPosition) {
  config.set(cfg::COOLDOWN, 0.2);
  struct Case {
    const char* name;
    bool enabled;
    double since_last;
    bool in_main_window;
    bool queued;
    bool pending_left;
    Point last = {0, 0};  // the last request's point; the waiting one is (400, 300)
    bool retry = false;   // the job showed nothing
    std::optional<double> armed = std::nullopt;  // the settle timer, armed for this long
  };
  const Case cases[] = {
      {"waiting, cooldown passed", true, 0.2, false, true, false},
      {"cooldown not passed: taken, not queued", true, 0.19, false, false, false},
      {"hover off: left waiting", false, 1.0, false, false, true},
      {"inside the main window: taken, not queued", true, 1.0, true, false, false},
      {"the point just served: taken, not queued", true, 1.0, false, false, false, {400, 300}},
      {"retried at once", true, 1.0, false, true, false, {400, 300}, true},
      {"retried within the cooldown: armed for the rest", true, 0.05, false, false, false, {400, 300}, true, 0.15},
      {"retried, another point within the cooldown: its own shot serves it", true, 0.05, false, false, false,
       {400, 200}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HoverState s;
    s.enabled = c.enabled;
    s.last_trigger.store({c.last.x, c.last.y, 50.0 - c.since_last});
    s._pending_position.store(Point{400, 300});
    if (c.in_main_window) s.main_window.store(Rect{350, 250, 100, 100});
    ManualTimer t;
    RecordingHost h;
    HoverTrigger trig(config, s, h, t, [] { return 50.0; });
    EXPECT_EQ(trig.requeue_pending(c.retry), c.queued);
    EXPECT_EQ(s.translate_queue.size(), c.queued ? 1u : 0u);
    EXPECT_EQ(s._pending_position.load().has_value(), c.pending_left);
    ASSERT_EQ(t.pending, c.armed.has_value());
    if (c.armed) EXPECT_NEAR(t.shots.back().seconds, *c.armed, 1e-9);
    if (c.queued) {
      const TriggerRecord last = s.last_trigger.load();
      EXPECT_EQ(last.x, 400);
      EXPECT_DOUBLE_EQ(last.time, 50.0);
    }
  }
  EXPECT_FALSE(trigger.requeue_pending()) << "nothing waiting";
}

TEST_F(HoverTriggerTest, StopCancelsTheTimerForGood) {
  move_at(10.0, 300, 200);
  auto shot = timer.shots.back().fn;
  trigger.stop();
  EXPECT_FALSE(timer.pending);
  shot();
  EXPECT_TRUE(drain_queue().empty());
  // Late and far enough to pass both throttle and threshold, so stop() alone accounts for the
  // missing shot.
  move_at(10.1, 600, 200);
  EXPECT_FALSE(timer.pending);
}

}  // namespace
}  // namespace qv
