// The hover worker driven through its parts: a capture, an OCR and a batch translator that answer as told, and a
// display that runs every posted call at once and writes down what reached it.
#include "hover/hover_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "common/clock.h"

namespace qv {
namespace {

using Events = std::vector<std::string>;

// Every grab with the same `shade` gives identical pixels, which lets a test choose whether the
// worker finds the box unchanged.
class StillCapture : public HoverCapture {
 public:
  CaptureResult capture_around_mouse(int, int) override {
    // Counted before the throw, so a failed grab counts as well.
    ++grabs;
    if (fail) throw std::runtime_error("no screen");
    // cv::Mat takes rows first: the image is 640 wide and 300 high. It lies at (100, 50) on the
    // screen, so the pointer at (400, 200) is (300, 150) within it, and the box proper runs from
    // column 120 to 640 - 120 = 520.
    return {Image(cv::Mat(300, 640, CV_8UC3, cv::Scalar(shade, shade, shade))), 100, 50, 120, 120};
  }
  int grabs = 0;
  int shade = 200;  // what the box's top rows hold
  bool fail = false;
};

// `during` runs inside the recognition call, which lets a test cancel or switch off hover in the
// middle of a job without a second thread.
class ListOcr : public HoverOcr {
 public:
  bool has_engine() const override { return true; }
  std::vector<OcrLine> ocr(const Image&) const override {
    if (during) during();
    return lines;
  }
  std::vector<OcrLine> layout(const std::vector<OcrLine>& l) const override { return l; }
  std::optional<SmartRangeResult> smart(const Image&, int, int, int box_left, int box_right) const override {
    // Noted even when there is no smart result; the interface's method is const, hence the mutable
    // member.
    smart_box = {box_left, box_right};
    if (smart_lines.empty()) return std::nullopt;
    return SmartRangeResult{smart_lines, 0};
  }
  std::vector<OcrLine> lines = {{"Open file", 130, 20, 300, 40}, {"Save file", 130, 50, 300, 70}};
  std::vector<OcrLine> smart_lines;
  mutable std::pair<int, int> smart_box{};
  std::function<void()> during;
};

// Answers from a table; with `group` set, a group of that many lines at a time, reporting each to the caller.
class MapTranslator : public HoverTranslator {
 public:
  std::vector<std::string> translate_batch(const std::vector<std::string>& texts,
                                           const BatchProgress& progress) const override {
    // Runs before the failure check and before any line is answered, so it stands for events while
    // the request is under way.
    if (during) during();
    if (fail) throw std::runtime_error("service down");
    std::vector<std::string> out(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      // A text missing from the table gives an empty string, which is how a test makes a
      // translation come back empty.
      out[i] = answers.count(texts[i]) ? answers.at(texts[i]) : "";
      // With `group` 0 nothing is reported before the return. Otherwise a report follows every
      // `group` lines and the last line: two lines in groups of 1 give two reports, in groups of 3
      // one.
      if (group == 0 || ((i + 1) % group != 0 && i + 1 != texts.size())) continue;
      // `out` has its full length in every report; lines not yet translated are still empty in it.
      if (progress) progress(out);
      // Comes after the report, so the hook sees what the worker posted for this group.
      if (after_group) after_group();
    }
    return out;
  }
  // `asked` counts these calls, so a test can tell how often the worker refreshed the statistics.
  std::string stats() const override { return "calls=" + std::to_string(++asked); }
  std::map<std::string, std::string> answers = {{"Open file", "打开文件"}, {"Save file", "保存文件"}};
  std::function<void()> during;
  size_t group = 0;
  std::function<void()> after_group;
  bool fail = false;
  mutable int asked = 0;
};

// Because post() runs the call before it returns, `events` holds the worker's posts in their exact
// order and a test can compare whole lists.
class RecordingDisplay : public HoverDisplay {
 public:
  void post(std::function<void()> fn) override { fn(); }
  void show_indicator(const std::string& stage) override { events.push_back("indicator " + stage); }
  void hide_indicator() override { events.push_back("hide indicator"); }
  // A result line is what makes the window visible. Nothing here hides it again, so a test that
  // needs a fresh window clears `visible` itself.
  void add_result_line(const OverlayLine& line, int, int) override {
    visible = true;
    events.push_back("line " + line.display_text);
  }
  bool result_visible() const override { return visible; }
  // A remembered signature counts only while the window is up; with none remembered, the
  // comparison is false.
  bool result_shows(const ContentSignature& sig) const override { return visible && shown == sig; }
  void remember_result(const ContentSignature& sig) override { shown = sig; }
  void show_interact_layer(const std::vector<OverlayLine>& lines, int, int) override {
    events.push_back("layer " + std::to_string(lines.size()));
    layer_lines = lines;
  }
  void show_recognizing() override { events.push_back("recognizing"); }
  void show_translate_idle() override {
    // Runs after "idle" is recorded, so anything the hook brings about is listed behind it.
    events.push_back("idle");
    if (on_idle) on_idle();
  }
  void update_stats(const std::string& stats) override { events.push_back("stats " + stats); }
  Events events;
  std::vector<OverlayLine> layer_lines;
  std::function<void()> on_idle;
  bool visible = false;
  std::optional<ContentSignature> shown;
};

// Puts no layer, window or selection in the trigger's way, so a refused requeue comes from the
// state or the clock.
class IdleHost : public HoverTriggerHost {
 public:
  void set_ui_flag(std::string_view) override {}
  bool overlay_visible() const override { return false; }
  std::shared_ptr<HookLayer> interact_layer() const override { return nullptr; }
  std::vector<std::shared_ptr<HookLayer>> range_mark_layers() const override { return {}; }
  bool over_own_window(int, int) const override { return false; }
  void prepare_recognition() override {}
};

// Holds the last armed shot; a test fires it by hand.
class HeldTimer : public OneShotTimer {
 public:
  void arm(double s, std::function<void()> fn) override {
    seconds = s;
    shot = std::move(fn);
  }
  void cancel() override { shot = nullptr; }
  double seconds = 0;
  std::function<void()> shot;
};

// One worker with its parts, and the console it prints to.
struct Rig {
  Rig() : config(std::filesystem::temp_directory_path() / "qv_hover_worker_unused.json") {
    state.enabled = true;
    config.set(cfg::RANGE_INTERACT_MODE, "auto");
    // The old buffer is kept because `console` dies with the Rig; the destructor has to put it
    // back or std::cout would go on writing to a destroyed buffer.
    old_cout = std::cout.rdbuf(console.rdbuf());
  }
  ~Rig() { std::cout.rdbuf(old_cout); }
  // Serves one request for `p` as the settle timer would have queued it.
  void serve(Point p) {
    // Written as a settled shot would write it: at the end of the job the trigger compares the
    // waiting point and the cooldown with this record.
    state.last_trigger.store({p.x, p.y, clock});
    state.translate_queue.put(p);
    // The job runs on the test's own thread, so its events are complete when serve() returns.
    worker._turn(std::chrono::milliseconds(0));
  }
  // Leaves `enabled` as it was, so a job that looked at the switch alone would notice nothing; its
  // ticket is stale all the same.
  void toggle_off_and_on() {
    state.switch_off();
    state.enabled = true;
  }

  Config config;
  HoverState state;
  IdleHost host;
  HeldTimer timer;
  // Stands still unless a test advances it, and reaches the trigger only; the protection time of a
  // result is compared with the real steady_seconds().
  double clock = 100.0;
  HoverTrigger trigger{config, state, host, timer, [this] { return clock; }};
  StillCapture capture;
  ListOcr ocr;
  MapTranslator translator;
  RecordingDisplay display;
  // Comes after the parts it is given, the trigger included, since it works on these same objects
  // and must not outlive them.
  HoverWorker worker{{config, state, trigger, capture, ocr, translator, display}};
  std::stringstream console;
  std::streambuf* old_cout;
};

// The full run of a job that fills the result window. The test of partial batches slices this list
// by position, the first three events before any line and the fourth the first line, so a change
// of order has to be carried over there.
const Events kFilled = {"recognizing",   "indicator ocr",  "indicator translate", "line 打开文件", "line 保存文件",
                        "indicator done", "hide indicator", "idle"};
// A job that ends between recognition and translation; the two closing events come all the same.
const Events kRecognisedOnly = {"recognizing", "indicator ocr", "hide indicator", "idle"};
// A job that ends after the grab, without any recognition.
const Events kGrabOnly = {"recognizing", "hide indicator", "idle"};

TEST(HoverWorker, JobsEndAsTheirStepsDecide) {
  struct Case {
    const char* name;
    const char* interact_mode;
    // Runs after the `earlier` requests, so changes made here affect the last job and not those
    // before it.
    std::function<void(Rig&)> arrange;   // before the last request
    std::vector<Point> earlier;          // served first, with the default parts
    Events events;                       // what the last request's job posted
    const char* console;                 // a line it printed
    std::function<void(Rig&)> check;
    const char* absent = "";             // a line it must not print
  };
  // Served again over the same box, the point is a duplicate: the job left its digest behind.
  const auto leaves_digest = [](Rig& r) {
    // The row's arrangement is still in force, a failing service for instance, so a job that was
    // not taken for a duplicate would show at least "indicator ocr" here.
    r.display.events.clear();
    r.serve({400, 200});
    EXPECT_EQ(r.display.events, kGrabOnly);
  };
  const Point p{400, 200};
  // Duplicates are found after the grab, since the box has to be compared: the second row grabs
  // twice but recognises once. A point 10 px away is no duplicate, so in the "already shows" row
  // the job goes on through translation and stops when the result's signature matches the
  // window's.
  const Case cases[] = {
      {"result window filled", "auto", {}, {}, kFilled, "[范围模式] 翻译完成2/2行",
       [](Rig& r) {
         EXPECT_TRUE(r.display.shown.has_value());
         EXPECT_GT(r.state._overlay_protect_until.load(), steady_seconds());
       }},
      {"the same point over the same box: a duplicate", "auto", {}, {p}, kGrabOnly, "",
       [](Rig& r) { EXPECT_EQ(r.capture.grabs, 2); }},
      {"the box changed: served again", "auto",
       [](Rig& r) {
         // Changes the pixels, so the same point no longer counts as a duplicate.
         r.capture.shade = 10;
         // The text is still the same, so with the window up the job would end as "result
         // unchanged" instead of filling it.
         r.display.visible = false;
       },
       {p}, kFilled, "", {}},
      {"cancelled before the dispatch", "auto",
       [](Rig& r) { r.ocr.during = [&r] { r.state._translate_cancel = true; }; }, {}, kRecognisedOnly, "",
       [](Rig& r) {
         EXPECT_FALSE(r.state._translate_cancel.load()) << "the job clears the event it ended on";
         // A cancelled job shows nothing, so it must not start a protection time either.
         EXPECT_EQ(r.state._overlay_protect_until.load(), kNever);
         // The hook would cancel the second job as well.
         r.ocr.during = nullptr;
         r.display.events.clear();
         r.serve({400, 200});
         EXPECT_EQ(r.display.events, kFilled) << "a cancelled job leaves no digest";
       }},
      {"every translation empty: the window is kept", "auto",
       [](Rig& r) {
         // Both lines now come back empty. This path posts its own "idle" and hides, and the
         // closing events of the job follow, which is why they appear twice in the list.
         r.translator.answers.clear();
         r.display.visible = true;
       },
       {}, {"recognizing", "indicator ocr", "indicator translate", "idle", "hide indicator", "hide indicator", "idle"},
       "[范围模式] 翻译结果为空", [](Rig& r) { EXPECT_TRUE(r.display.visible); }},
      {"the window already shows the result", "auto", {}, {{410, 200}},
       {"recognizing", "indicator ocr", "indicator translate", "hide indicator", "idle"},
       "[范围模式] 翻译结果未变，跳过重建", {}},
      {"the service fails: one error line", "auto", [](Rig& r) { r.translator.fail = true; }, {},
       {"recognizing", "indicator ocr", "indicator translate", "hide indicator", "idle"},
       "[翻译流程] 错误: std::runtime_error: service down", leaves_digest},
      {"the grab fails", "auto", [](Rig& r) { r.capture.fail = true; }, {}, kGrabOnly,
       "[翻译流程] 错误: std::runtime_error: no screen", {}},
      {"nothing English in the box", "auto", [](Rig& r) { r.ocr.lines = {{"x", 130, 20, 140, 40}}; }, {},
       {"recognizing", "indicator ocr", "idle", "hide indicator", "idle"}, "[范围模式] 过滤后无有效行", leaves_digest},
      {"nothing recognised", "auto", [](Rig& r) { r.ocr.lines.clear(); }, {},
       {"recognizing", "indicator ocr", "idle", "hide indicator", "idle"}, "[范围模式] OCR识别失败", leaves_digest,
       "过滤后无有效行"},
      {"word mode keeps the line nearest the point", "auto",
       [](Rig& r) {
         r.config.set(cfg::RANGE_MODE, "word");
         // The pointer is at (300, 150) in the image, the centre of the second line, hence the
         // distance 0. The nearest line comes second, so taking simply the first would fail.
         r.ocr.lines = {{"Save file", 130, 20, 300, 40}, {"Open file", 250, 140, 350, 160}};  // centre (300, 150)
       },
       {}, {"recognizing", "indicator ocr", "indicator translate", "line 打开文件", "indicator done", "hide indicator", "idle"},
       "[单行模式] 鼠标(300,150) 最近词: 'Open file' 距离0px", {}},
      {"word mode with one line", "auto",
       [](Rig& r) {
         r.config.set(cfg::RANGE_MODE, "word");
         // With a single line there is nothing to choose between, so the line naming the nearest
         // word is not printed.
         r.ocr.lines = {{"Open file", 250, 140, 350, 160}};
       },
       {}, {"recognizing", "indicator ocr", "indicator translate", "line 打开文件", "indicator done", "hide indicator", "idle"},
       "", {}, "[单行模式]"},
      // The smart range follows lines beyond the box: only a line reaching its strip's edge is cut.
      {"smart range", "highlight",
       [](Rig& r) {
         r.config.set(cfg::RANGE_EXTEND_MODE, "smart");
         // Coordinates are relative to the image, so -200 and 850 lie outside its 640 columns.
         // That alone does not cut a line; the one at -275 is cut because it touches the strip's
         // edge.
         r.ocr.smart_lines = {{"A line followed far beyond the box", -200, 20, 850, 40},
                              {"A line at the strip's left edge", -275, 50, 100, 70}};
       },
       {}, {"recognizing", "indicator ocr", "layer 2", "indicator translate", "hide indicator", "idle"}, "",
       [](Rig& r) {
         EXPECT_EQ(r.ocr.smart_box, (std::pair<int, int>{120, 520})) << "the configured box's columns";
         ASSERT_EQ(r.display.layer_lines.size(), 2u);
         EXPECT_FALSE(r.display.layer_lines[0].truncated);
         EXPECT_TRUE(r.display.layer_lines[1].truncated);
       }},
      {"interaction path", "highlight", {}, {},
       {"recognizing", "indicator ocr", "layer 2", "indicator translate", "hide indicator", "idle"}, "",
       [](Rig& r) { EXPECT_GT(r.state._overlay_protect_until.load(), steady_seconds()); }},
      {"switched off and on while translating: nothing of the job shows", "auto",
       [](Rig& r) { r.translator.during = [&r] { r.toggle_off_and_on(); }; }, {},
       {"recognizing", "indicator ocr", "indicator translate", "hide indicator", "idle"}, "[范围模式] 翻译完成2/2行",
       [](Rig& r) {
         // The job runs to its end, as the printed 2/2 shows, but its lines, its signature and its
         // protection time are all dropped.
         EXPECT_FALSE(r.display.shown.has_value()) << "a retired job stores no signature";
         EXPECT_EQ(r.state._overlay_protect_until.load(), kNever);
       }},
      {"switched off and on while recognising: no layer", "highlight",
       [](Rig& r) { r.ocr.during = [&r] { r.toggle_off_and_on(); }; }, {}, kRecognisedOnly, "", [](Rig& r) { EXPECT_EQ(r.state._overlay_protect_until.load(), kNever); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // Set before the earlier requests, so they run in the same mode as the last one.
    rig.config.set(cfg::RANGE_INTERACT_MODE, c.interact_mode);
    for (const Point& e : c.earlier) rig.serve(e);
    if (c.arrange) c.arrange(rig);
    // Leaves just the last job's events. The console is not cleared, so a text looked for there
    // should be one that an earlier job of the row does not print.
    rig.display.events.clear();
    rig.serve(p);
    EXPECT_EQ(rig.display.events, c.events);
    // An empty string means "not checked". The guard is needed for `absent` above all, since
    // find("") always succeeds and the check would fail.
    if (*c.console) EXPECT_NE(rig.console.str().find(c.console), std::string::npos);
    if (*c.absent) EXPECT_EQ(rig.console.str().find(c.absent), std::string::npos);
    if (c.check) c.check(rig);
  }
}

// A line shows as soon as its part of the batch is back, unless a visible window has to be compared with the
// whole result first; either way each line is posted once, and a cancel stops what has not been posted.
TEST(HoverWorker, LinesShowAsTheirPartOfTheBatchComesBack) {
  struct Case {
    const char* name;
    bool window_up;
    bool cancel_after_first;
    Events after_first;  // what was posted while the second line was still under way
    Events events;
  };
  // Four events, ending with the first translated line; the list below stops one earlier, at
  // "indicator translate".
  const Events upto_first(kFilled.begin(), kFilled.begin() + 4);
  const Events before_lines(kFilled.begin(), kFilled.begin() + 3);
  const Case cases[] = {
      {"no window up", false, false, upto_first, kFilled},
      {"a window up", true, false, before_lines, kFilled},
      {"cancelled after the first part", false, true, upto_first,
       {"recognizing", "indicator ocr", "indicator translate", "line 打开文件", "hide indicator", "idle"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The window is up but no signature is remembered, so the comparison finds a difference and
    // the lines are posted after the whole batch.
    rig.display.visible = c.window_up;
    // One line per group, so the two default lines come back in two parts.
    rig.translator.group = 1;
    std::optional<Events> after_first;
    rig.translator.after_group = [&] {
      // The hook runs after the second part too; the snapshot and the cancel belong to the first.
      if (after_first) return;
      after_first = rig.display.events;
      if (c.cancel_after_first) rig.state._translate_cancel = true;
    };
    rig.display.events.clear();
    rig.serve({400, 200});
    // The snapshot is optional, so the check also fails if no part was ever reported.
    EXPECT_EQ(after_first, c.after_first);
    EXPECT_EQ(rig.display.events, c.events);
  }
}

// Switched off and on during a job, with the pointer resting: the job's results are dropped, it leaves no digest
// behind, and the resting point is served again and shows its translation: at once after a long job, after the
// rest of the cooldown after a short one.
TEST(HoverWorker, RestingPointIsServedAgainAfterASwitchOffAndOn) {
  for (const char* mode : {"auto", "highlight", "dot"}) {
    for (const double job_seconds : {0.05, 0.5}) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(job_seconds));
      Rig rig;
      rig.config.set(cfg::RANGE_INTERACT_MODE, mode);
      rig.config.set(cfg::COOLDOWN, 0.2);
      rig.ocr.during = [&rig, job_seconds] {
        rig.state._pending_position.store(Point{400, 200});  // the move that made the request
        rig.clock += job_seconds;
        rig.toggle_off_and_on();
      };
      rig.serve({400, 200});
      rig.ocr.during = nullptr;
      if (job_seconds < 0.2) {
        ASSERT_EQ(rig.state.translate_queue.size(), 0u);
        ASSERT_TRUE(rig.timer.shot) << "the point waits on the settle timer";
        EXPECT_NEAR(rig.timer.seconds, 0.2 - job_seconds, 1e-9);
        rig.clock += rig.timer.seconds;
        rig.timer.shot();
      }
      ASSERT_EQ(rig.state.translate_queue.size(), 1u);
      rig.display.events.clear();
      rig.worker._turn(std::chrono::milliseconds(0));
      const std::string shown = std::string(mode) == "auto" ? "line 打开文件" : "layer 2";
      EXPECT_NE(std::find(rig.display.events.begin(), rig.display.events.end(), shown), rig.display.events.end());
    }
  }
}

TEST(HoverWorker, StatsAfterEveryThirdFilledResultWindow) {
  Rig rig;
  std::vector<int> refreshed;
  for (int job = 1; job <= 9; ++job) {
    // All jobs give the same two lines, so with the window still up the next one would end as
    // unchanged and not be counted.
    rig.display.visible = false;  // each job fills a fresh window
    rig.display.events.clear();
    // The points lie 30 px apart, so none is a duplicate of the one before.
    rig.serve({300 + 30 * job, 200});
    for (const auto& e : rig.display.events)
      if (e.rfind("stats ", 0) == 0) refreshed.push_back(job);
  }
  EXPECT_EQ(refreshed, (std::vector<int>{3, 6, 9}));
  rig.config.set(cfg::RANGE_INTERACT_MODE, "dot");
  for (int job = 10; job <= 12; ++job) rig.serve({300 + 30 * job, 200});
  // The three calls are those of jobs 3, 6 and 9; if the interaction jobs counted, job 12 would
  // have made a fourth.
  EXPECT_EQ(rig.translator.asked, 3) << "interaction jobs do not count";
}

TEST(HoverWorker, EndOfJobQueuesAMoveThatArrivedMeanwhile) {
  struct Case {
    const char* name;
    std::optional<Point> pending;
    double job_seconds;  // the clock runs this long while the job translates
    std::vector<Point> queued;
    Events tail;  // the job's last events
    bool during_idle = false;  // the move arrives while the panel turns idle, after the first look
  };
  // The worker looks for a waiting move twice, before and after the panel turns idle. If the first
  // look queues one, "idle" is left out because another job follows; if the second does, the panel
  // goes back to "recognizing".
  const Case cases[] = {
      {"a move elsewhere, cooldown passed", Point{700, 400}, 0.5, {{700, 400}}, {"hide indicator"}},
      {"a move elsewhere within the cooldown", Point{700, 400}, 0.1, {}, {"hide indicator", "idle"}},
      {"only the point just served", Point{400, 200}, 0.5, {}, {"hide indicator", "idle"}},
      {"no move", std::nullopt, 0.5, {}, {"hide indicator", "idle"}},
      {"a move just after the first look", Point{700, 400}, 0.5, {{700, 400}}, {"hide indicator", "idle", "recognizing"},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // serve() recorded the request at 100.0, so the job ends at 100.5 or 100.1, which lies after
    // or within the cooldown.
    rig.translator.during = [&rig, &c] {
      rig.clock += c.job_seconds;
      if (!c.during_idle) rig.state._pending_position.store(c.pending);
    };
    // The idle call comes after the first look, so the move stored here can be found by the second
    // look alone.
    if (c.during_idle) rig.display.on_idle = [&rig, &c] { rig.state._pending_position.store(c.pending); };
    rig.serve({400, 200});
    std::vector<Point> queued;
    while (auto q = rig.state.translate_queue.try_take()) queued.push_back(*q);
    EXPECT_EQ(queued, c.queued);
    const Events& ev = rig.display.events;
    // Stops the test before the iterator arithmetic below could step in front of the list's
    // beginning.
    ASSERT_GE(ev.size(), c.tail.size());
    // Compares the end of the list, so a lone "hide indicator" also proves that no "idle" came
    // after it.
    EXPECT_EQ(Events(ev.end() - c.tail.size(), ev.end()), c.tail);
  }
}

TEST(HoverWorker, RequestsWaitingWhileOffOrUnderASelectionAreDropped) {
  for (int under_selection = 0; under_selection < 2; ++under_selection) {
    Rig rig;
    rig.state.enabled = under_selection != 0;  // first switched off, then on under a selection
    rig.state.selection_open = under_selection != 0;
    rig.serve({400, 200});
    // The request is turned away before the grab, so a dropped one costs no capture and leaves
    // neither an event nor a printed start line.
    EXPECT_EQ(rig.capture.grabs, 0);
    EXPECT_TRUE(rig.display.events.empty());
    EXPECT_EQ(rig.console.str().find("开始处理"), std::string::npos);
  }
}

}  // namespace
}  // namespace qv
