// Benchmark (not a test): hover translation stage by stage, from the settle timer to the result on screen, for
// the default 640 x 300 grab over five plain lines and over a busy screen; the interaction layer; range mark over
// a 700 x 260 region; start-up time, idle memory (also 30 s after a float was recognised and closed) and idle CPU.
// The program runs as it ships: every stage time comes from its console lines (stamped as they arrive), its windows
// mapping (seen through X) and /proc; the capture and OCR stages are also driven in-process on the same screens.
// Prints short tables; the raw samples go to hover_bench_samples.tsv in the build folder. Run it on an X server,
// e.g.
//   tests/with-xvfb.sh build/tests/gui/hover/hover_bench
// The project's headers come first: X11's macros (Status, None, ...) break OpenCV's.
#include "recognition/capture_around_mouse.h"
#include "recognition/recognizer.h"
#include "settings/config.h"
#include "tests/support/process.h"
#include "tests/support/program_run.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <cmath>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qv::test::ChildProcess;
// Times the running program from outside by matching two streams, its console log and the X
// server's window events, on one steady clock. A session polls both until a condition holds; the
// measuring functions note where each stream stands, move the pointer or press keys, and turn the
// stamps they then find into stage times. The main function runs the program twice, once per
// interaction mode, then drives the recognition classes in-process on the same screens and prints
// the tables. Stages that were not reached stay NaN throughout, which the medians skip and the
// tables show as a dash.
const std::string kBin = QV_BINARY_DIR;
// Settle times are counted from the pointer move plus this constant. It is not read from the
// program, so it must match the program's own timer for those columns to mean anything.
constexpr auto kSettle = 150ms;
constexpr int kFarX = 1200, kFarY = 760;  // an empty corner of the screen between rests

double ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// A stage that was not reached.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// NaN values go first, because they would break the ordering std::sort needs. An even count gives
// the upper of the two middle values: 1, 2, 3, 4 yields 3.
double median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return std::isnan(x); });
  if (v.empty()) return kNone;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct ConsoleLine {
  Clock::time_point at;
  std::string text;
};

// The program's console as it arrives, each line stamped when the bench first reads it.
class ConsoleTail {
 public:
  // The log need not exist yet: poll tries to open it again on each call until that succeeds.
  explicit ConsoleTail(const fs::path& file) : file_(file) {}
  void poll() {
    if (!in_.is_open()) in_.open(file_, std::ios::binary);
    if (!in_.is_open()) return;
    char buf[4096];
    while (true) {
      in_.read(buf, sizeof buf);
      const std::streamsize n = in_.gcount();
      if (n <= 0) break;
      partial_.append(buf, static_cast<size_t>(n));
    }
    // Reaching the end of the file sets the stream's eof and fail bits. Without clearing them,
    // text the program appends later would never be read.
    in_.clear();
    const auto now = Clock::now();
    // Only finished lines are moved out: "ab\ncd" yields "ab" and leaves "cd" for a later poll.
    // Lines completed in the same poll share one stamp, so the time between them comes out as 0.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos; partial_.erase(0, nl + 1))
      lines_.push_back({now, partial_.substr(0, nl)});
  }
  size_t size() const { return lines_.size(); }
  // The reference holds only until the next poll, which may grow the vector and move its elements.
  const ConsoleLine& at(size_t i) const { return lines_[i]; }
  // The first line from index `from` on that holds `text`.
  std::optional<size_t> find(const std::string& text, size_t from) const {
    for (size_t i = from; i < lines_.size(); ++i)
      if (lines_[i].text.find(text) != std::string::npos) return i;
    return std::nullopt;
  }

 private:
  fs::path file_;
  std::ifstream in_;
  std::string partial_;
  std::vector<ConsoleLine> lines_;
};

struct MapEvent {
  Clock::time_point at;
  // The position and size are those read just after the map event, so later growth is not seen
  // here; last_configure tells when that happened.
  Window window;
  int x, y, width, height;
};

// Top-level windows as they are mapped, seen from outside the program; also the pointer and the screen's pixels.
class XWatch {
 public:
  XWatch() : d_(XOpenDisplay(nullptr)) {
    // Windows come and go under the bench's feet; a query about one already gone just fails.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    // This mask on the root window reports its direct children, so widgets nested inside a
    // program's window add no map events.
    if (d_) XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
  }
  ~XWatch() {
    if (d_) XCloseDisplay(d_);
  }
  bool ok() const { return d_ != nullptr; }
  void poll() {
    // Drains what is queued without blocking. The stamp is the moment the bench reads an event, so
    // its precision depends on how often poll is called.
    while (XPending(d_)) {
      XEvent ev;
      XNextEvent(d_, &ev);
      const auto now = Clock::now();
      if (ev.type == ConfigureNotify) last_configure_[ev.xconfigure.window] = now;
      if (ev.type != MapNotify) continue;
      XWindowAttributes a;
      // A window destroyed before this query gives no attributes and is left out of the list,
      // rather than recorded with an unset size.
      if (XGetWindowAttributes(d_, ev.xmap.window, &a))
        maps_.push_back({now, ev.xmap.window, a.x, a.y, a.width, a.height});
    }
  }
  size_t size() const { return maps_.size(); }
  const MapEvent& at(size_t i) const { return maps_[i]; }
  // When the window was last moved or resized (each line added to the result window grows it).
  std::optional<Clock::time_point> last_configure(Window w) const {
    const auto it = last_configure_.find(w);
    return it == last_configure_.end() ? std::nullopt : std::optional(it->second);
  }
  // The first map from index `from` on that `pred` accepts.
  std::optional<size_t> find(size_t from, const std::function<bool(const MapEvent&)>& pred) const {
    for (size_t i = from; i < maps_.size(); ++i)
      if (pred(maps_[i])) return i;
    return std::nullopt;
  }
  // XSync returns once the server has handled the motion, so a time taken after this call does not
  // precede the move. False keeps queued events; True would discard map events that are still to
  // be read.
  void move(int x, int y) {
    XTestFakeMotionEvent(d_, -1, x, y, 0);
    XSync(d_, False);
  }
  // Button 1 is pressed or released wherever the pointer is, so a drag needs a move before the
  // press and a matching release after it.
  void button(bool press) {
    XTestFakeButtonEvent(d_, 1, press, 0);
    XSync(d_, False);
  }
  // Pixels of the screen rectangle exactly `rgb`.
  int count_colour(int x, int y, int w, int h, unsigned long rgb) {
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), x, y, w, h, AllPlanes, ZPixmap);
    if (!img) return 0;
    int n = 0;
    // The mask keeps the low 24 bits, so padding or alpha in the top byte of a pixel does not
    // spoil the comparison.
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) n += (XGetPixel(img, i, j) & 0xFFFFFF) == rgb;
    XDestroyImage(img);
    return n;
  }
  bool has_name(Window w, const std::string& name) {
    char* n = nullptr;
    // The name is fetched into memory the caller must free, which is why the comparison is
    // finished before XFree. A window without a name never matches.
    const bool same = XFetchName(d_, w, &n) && n && name == n;
    if (n) XFree(n);
    return same;
  }

 private:
  Display* d_;
  std::vector<MapEvent> maps_;
  std::map<Window, Clock::time_point> last_configure_;
};

// The indicator is told apart by its size alone, so a change of that size in the program must be
// repeated here, or it would count as a result window.
bool is_indicator(const MapEvent& m) { return m.width == 26 && m.height == 26; }

struct Session {
  // Both are references: the tail and the watcher must outlive the session, and two sessions may
  // share one watcher.
  ConsoleTail& console;
  XWatch& x;
  // Polls the console and the X server every millisecond until `done` holds; false on time-out.
  bool watch(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      console.poll();
      x.poll();
      // The condition is asked after both streams have been read, so it can safely compare a
      // console stamp with a window stamp from the same pass.
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Waiting through watch keeps both streams drained, so whatever arrives during a pause is
  // stamped then and lies before the indexes taken afterwards.
  void idle(std::chrono::milliseconds d) { watch([] { return false; }, d); }
};

double number_after(const std::string& text, const std::string& label) {
  std::smatch m;
  // The figure must follow the label directly: "耗时0.42s" with the label "耗时" gives 0.42 seconds.
  // The label becomes part of the regular expression, so special characters in it would act as
  // such.
  return std::regex_search(text, m, std::regex(label + "([0-9.]+)s")) ? std::stod(m[1]) : kNone;
}

// One rest on the result-window path, stage by stage, in milliseconds.
struct RestSample {
  std::string scene;
  int x = 0, y = 0;
  // The engine and translate times are the program's own figures, converted from seconds; the
  // others are differences between stamps taken by the bench.
  double take = kNone, capture_ocr = kNone, engine = kNone, layout = kNone, dispatch = kNone, translate = kNone,
         first_part = kNone, settle_map = kNone, rest_shown = kNone, all_lines = kNone;
  int lines = 0;
};

RestSample measure_rest(Session& s, const std::string& scene, int x, int y) {
  // Far away first, so the rest point is a counted move and the last window is gone.
  s.x.move(kFarX, kFarY);
  s.idle(400ms);
  // Taken after the pause, so lines and windows left over from the previous rest lie before these
  // indexes and cannot be matched.
  const size_t line0 = s.console.size(), map0 = s.x.size();
  s.x.move(x, y);
  const auto moved = Clock::now(), settle = moved + kSettle;
  RestSample r{scene, x, y};
  // The coordinates tie the line to this very rest; a job started for another pointer position
  // does not match.
  const std::string start = "开始处理: mouse=(" + std::to_string(x) + "," + std::to_string(y) + ")";
  std::optional<size_t> take, ocr, valid, trans, map;
  bool dead_end = false;
  s.watch(
      [&] {
        // Each stage is looked up until found and then kept. The later ones are searched from the
        // line that took this rest, so their stamps cannot belong to an earlier job.
        if (!take) take = s.console.find(start, line0);
        if (take && !ocr) ocr = s.console.find("[OCR] 识别", *take);
        if (take && !valid) valid = s.console.find("[范围模式] OCR有效", *take);
        if (take && !trans) trans = s.console.find("[范围模式] 批量翻译耗时", *take);
        // The window maps with the first part of the batch, before the whole batch is back.
        if (valid && !map)
          map = s.x.find(map0, [&](const MapEvent& m) { return !is_indicator(m) && m.at >= s.console.at(*valid).at; });
        // These lines report failed recognition, no valid line after filtering, and an empty
        // translation. No result window is expected then, so the wait ends at once instead of
        // running for the full 10 s.
        for (const char* end : {"OCR识别失败", "过滤后无有效行", "翻译结果为空"})
          dead_end = dead_end || (take && s.console.find(end, *take));
        // Both are awaited, because the window can map before the line for the whole batch is
        // printed.
        return (map && trans) || dead_end;
      },
      10s);
  // Dereferences without a check, so it may be called only for a stage that was found.
  auto t = [&](std::optional<size_t> i) { return s.console.at(*i).at; };
  if (take) r.take = ms(settle, t(take));
  if (ocr) {
    r.capture_ocr = ms(t(take), t(ocr));
    r.engine = 1000 * number_after(s.console.at(*ocr).text, "耗时");
  }
  if (ocr && valid) r.layout = ms(t(ocr), t(valid));
  if (trans) {
    const std::string& text = s.console.at(*trans).text;
    r.translate = 1000 * number_after(text, "批量翻译耗时");
    std::smatch m;
    // The line count stands between a full-width comma and 行, so "，5行" gives 5; without a match it
    // stays 0.
    if (std::regex_search(text, m, std::regex("，(\\d+)行"))) r.lines = std::stoi(m[1]);
    // What remains between the valid lines and the batch line once the translation is taken out:
    // 500 ms between the stamps and a reported 0.45 s leave 50 ms.
    if (valid) r.dispatch = ms(t(valid), t(trans)) - r.translate;
  }
  if (map) {
    // A copy, not a reference: the watch below polls again and may reallocate the list of maps.
    const MapEvent shown = s.x.at(*map);
    r.first_part = ms(t(valid), shown.at);
    r.settle_map = ms(settle, shown.at);
    r.rest_shown = ms(moved, shown.at);
    // The window grows with every line added: it holds them all once it has not changed for 300 ms.
    s.watch([&] { return ms(s.x.last_configure(shown.window).value_or(shown.at), Clock::now()) > 300; }, 3s);
    // Without a recorded change of the window this falls back to the map time and gives 0.
    r.all_lines = ms(shown.at, s.x.last_configure(shown.window).value_or(shown.at));
  }
  return r;
}

// One rest on the interaction path: rest to layer mapped, and to the first line marked as translated.
struct LayerSample {
  double take = kNone, to_valid = kNone, valid_map = kNone, settle_map = kNone, map_translated = kNone;
};

// Follows the same steps as the result-window measurement but waits for the layer to map, not for
// the batch line, and then watches the screen itself for the first translated outline.
LayerSample measure_layer_rest(Session& s, int x, int y) {
  s.x.move(kFarX, kFarY);
  s.idle(400ms);
  const size_t line0 = s.console.size(), map0 = s.x.size();
  s.x.move(x, y);
  const auto settle = Clock::now() + kSettle;
  const std::string start = "开始处理: mouse=(" + std::to_string(x) + "," + std::to_string(y) + ")";
  std::optional<size_t> take, valid, map;
  s.watch(
      [&] {
        if (!take) take = s.console.find(start, line0);
        if (take && !valid) valid = s.console.find("[范围模式] OCR有效", *take);
        // Looked for only once valid lines are reported; the indicator, which is also a new
        // window, is passed over.
        if (valid && !map) map = s.x.find(map0, [](const MapEvent& m) { return !is_indicator(m); });
        return map.has_value();
      },
      10s);
  LayerSample r;
  // If one of the three is missing the whole sample stays empty, so no partial stage times enter
  // the table.
  if (!map || !take || !valid) return r;
  const auto t = [&](size_t i) { return s.console.at(i).at; };
  // Copied because the next watch adds to the list. Its rectangle limits the pixel count, which
  // must exceed 20 so that a few pixels of the same colour are not taken for an outline.
  const MapEvent m = s.x.at(*map);
  r.take = ms(settle, t(*take));
  r.to_valid = ms(t(*take), t(*valid));
  r.valid_map = ms(t(*valid), m.at);
  r.settle_map = ms(settle, m.at);
  // A translated line's rectangle gets the outline "#7BA7E0".
  if (s.watch([&] { return s.x.count_colour(m.x, m.y, m.width, m.height, 0x7BA7E0) > 20; }, 3s))
    r.map_translated = ms(m.at, Clock::now());
  return r;
}

// One range mark: the button released over a 700 x 260 region, to the crop, the recognised lines and the layer.
struct MarkSample {
  // The first three are consecutive stages; release_map spans them from the button release to the
  // layer's map, so it is a total and not a fourth stage.
  double crop = kNone, ocr = kNone, map = kNone, release_map = kNone;
};

// Presses `key` for the full-screen selection overlay and drags over the region once it is shown, up to the
// button's release; false when the overlay did not come.
bool select_region(Session& s, const char* key, int left, int top, int width, int height) {
  const size_t map0 = s.x.size();
  qv::test::run_capture({"xdotool", "key", key});
  if (!s.watch([&] { return s.x.find(map0, [](const MapEvent& m) { return m.width >= 1280; }).has_value(); }, 5s))
    return false;
  s.idle(300ms);
  s.x.move(left, top);
  s.x.button(true);
  for (int i = 1; i <= 10; ++i) {
    s.x.move(left + width * i / 10, top + height * i / 10);
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

MarkSample measure_range_mark(Session& s, int left, int top, int width, int height) {
  MarkSample r;
  if (!select_region(s, "alt+3", left, top, width, height)) return r;
  const size_t line0 = s.console.size(), map1 = s.x.size();
  s.x.button(false);
  const auto released = Clock::now();
  std::optional<size_t> crop, lines, map;
  s.watch(
      [&] {
        if (!crop) crop = s.console.find("[范围标记] 区域", line0);
        if (!lines) lines = s.console.find("[范围标记] OCR有效", line0);
        if (!map) map = s.x.find(map1, [](const MapEvent& m) { return !is_indicator(m) && m.width < 1280; });
        return map.has_value();
      },
      10s);
  if (crop) r.crop = ms(released, s.console.at(*crop).at);
  if (crop && lines) r.ocr = ms(s.console.at(*crop).at, s.console.at(*lines).at);
  if (lines && map) r.map = ms(s.console.at(*lines).at, s.x.at(*map).at);
  if (map) r.release_map = ms(released, s.x.at(*map).at);
  // A move outside the layer hides it.
  s.x.move(kFarX, kFarY);
  s.idle(500ms);
  return r;
}

// A float pinned over the region is recognised (the recognize action loads its own engine) and closed again.
void recognise_float(Session& s, int left, int top, int width, int height) {
  if (!select_region(s, "alt+2", left, top, width, height)) return;
  s.x.button(false);
  s.idle(800ms);
  const size_t line0 = s.console.size();
  s.x.move(left + width / 2, top + height / 2);
  qv::test::run_capture({"xdotool", "key", "alt+d"});
  s.watch([&] { return s.console.find("[独立OCR] 识别", line0).has_value(); }, 10s);
  s.idle(500ms);
  s.x.move(left + width / 2, top + height / 2);
  qv::test::run_capture({"xdotool", "key", "Escape"});
  s.x.move(kFarX, kFarY);
  s.idle(500ms);
}

// Resident memory (MB) and CPU time (s) of a process, from /proc.
double rss_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return kNone;
}

// The process must still be running, since its stat entry is read and parsed here.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces or brackets, so parsing
  // starts after the last closing one. Skipping the bracket and a space makes the next word field
  // 3.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  // The kernel counts in clock ticks: 150 ticks at 100 per second are 1.5 s.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct IdleCost {
  double rss = kNone, cpu_percent = kNone;
};

IdleCost idle_cost(Session& s, pid_t pid, std::chrono::seconds over) {
  const double cpu0 = cpu_seconds(pid);
  const auto t0 = Clock::now();
  s.idle(std::chrono::duration_cast<std::chrono::milliseconds>(over));
  // The share is of one core and uses the time that really passed: 0.05 s of CPU over 10 s gives
  // 0.5 %. Memory is read at the end of the span.
  return {rss_mb(pid), 100.0 * (cpu_seconds(pid) - cpu0) / (ms(t0, Clock::now()) / 1000.0)};
}

std::unique_ptr<ChildProcess> start_app(const qv::test::LoopbackServices& services, const fs::path& home,
                                        const std::string& settings, const fs::path& log) {
  // Written before the launch, so that the program finds these settings when it starts.
  qv::test::write_settings(home, settings);
  return qv::test::start_program(services.program_env(home), log);
}

// Start to the main window mapped, in ms.
double wait_main_window(Session& s, size_t map0, Clock::time_point started) {
  std::optional<size_t> main;
  s.watch(
      [&] {
        // The main window is known by its title among the maps from map0 on. The caller must take
        // that index before starting the program, or an early map could be missed.
        main = s.x.find(map0, [&](const MapEvent& m) { return s.x.has_name(m.window, "Quorvantis Translate"); });
        return main.has_value();
      },
      20s);
  return main ? ms(started, s.x.at(*main).at) : kNone;
}

// The in-process OCR steps print a console line each; the bench's own report stays readable without them.
class QuietConsole {
 public:
  // Swapping the buffer returns the old one, which is kept for the destructor. The sink is
  // declared first and so exists before it is used here. The report itself uses printf and does
  // not pass through this buffer.
  QuietConsole() : saved_(std::cout.rdbuf(sink_.rdbuf())) {}
  ~QuietConsole() { std::cout.rdbuf(saved_); }

 private:
  std::ostringstream sink_;
  std::streambuf* saved_;
};

// In-process: the capture and the OCR stages on the same screens, through the plain classes the worker uses.
struct StageSample {
  std::string scene;
  // The two step times cover a whole OCR call, on the full grab and on a narrower crop, while
  // prepare, recognise and merge are parts of a separate engine run.
  double capture = kNone, prepare = kNone, recognise = kNone, merge = kNone, step640 = kNone, step400 = kNone,
         layout = kNone;
};

// Captures whatever the screen shows at the given points, so the caller must have the right scene
// up before calling.
std::vector<StageSample> measure_stages(const std::vector<std::pair<std::string, qv::Point>>& points) {
  QuietConsole quiet;
  qv::Config config(fs::temp_directory_path() / "qv_hover_bench_unused_settings.json");
  qv::Recognizer recognizer(config);
  qv::ScreenCapture capture(config);
  std::vector<StageSample> out;
  const auto& engine = recognizer._ocr_engine();
  // Without an engine the list comes back empty, and the stage table then has no rows for these
  // points.
  if (!engine) return out;
  for (const auto& [scene, p] : points) {
    StageSample s{scene};
    auto t0 = Clock::now();
    const qv::CaptureResult cap = capture.capture_around_mouse(p.x, p.y);
    s.capture = ms(t0, Clock::now());
    // The engine is called directly here to get its timings, which come in seconds. The full OCR
    // step below recognises the same image again, so the two are independent runs and need not add
    // up.
    const qv::platform::OcrOutput engine_out = engine->recognize(qv::rgb_to_bgr(cap.image));
    if (engine_out.timings.size() == 3) {
      s.prepare = 1000 * engine_out.timings[0];
      s.recognise = 1000 * engine_out.timings[1];
      s.merge = 1000 * engine_out.timings[2];
    }
    t0 = Clock::now();
    const auto lines = recognizer._ocr_with_engine(cap.image);
    s.step640 = ms(t0, Clock::now());
    t0 = Clock::now();
    recognizer._refine_word_positions(lines);
    s.layout = ms(t0, Clock::now());
    // The crop starts at extend_left and is cut at the image's right edge: in a 640 px image an
    // offset of 120 gives 400 px, and an offset of 300 gives 340.
    const qv::Image box = cap.image.crop({cap.extend_left, 0, std::min(400, cap.image.width() - cap.extend_left),
                                          cap.image.height()});
    t0 = Clock::now();
    recognizer._ocr_with_engine(box);
    s.step400 = ms(t0, Clock::now());
    out.push_back(s);
  }
  capture.close();
  return out;
}

std::string cell(double v) {
  // Both forms fill eight characters for ordinary times, a space and seven more, so the columns
  // stay under the %8s headings; 12.6 prints as 13.
  if (std::isnan(v)) return "       -";
  char buf[32];
  std::snprintf(buf, sizeof buf, " %7.0f", v);
  return buf;
}

void print_rests(const std::vector<RestSample>& rests, std::ostream& tsv) {
  std::printf("\nresult window path (ms): settle->take, capture+OCR step (engine of it), layout, filter+dispatch, "
              "whole batch translation, lines valid->mapped (the batch's first part), settle->mapped, rest->shown, "
              "mapped->all lines drawn\n");
  std::printf("%-10s %9s %8s %8s %8s %8s %8s %8s %8s %8s %8s %8s %5s\n", "scene", "point", "take", "cap+ocr",
              "engine", "layout", "dispat", "transl", "1stpart", "set>map", "shown", "all", "lines");
  // Keeps pointers into the caller's vector, valid for the length of this call. The map sorts by
  // scene name, so the medians print in that order while the single rests keep the order they were
  // measured in.
  std::map<std::string, std::vector<const RestSample*>> by_scene;
  for (const RestSample& r : rests) {
    by_scene[r.scene].push_back(&r);
    std::printf("%-10s %4d,%4d %s%s%s%s%s%s%s%s%s%s %5d\n", r.scene.c_str(), r.x, r.y, cell(r.take).c_str(),
                cell(r.capture_ocr).c_str(), cell(r.engine).c_str(), cell(r.layout).c_str(), cell(r.dispatch).c_str(),
                cell(r.translate).c_str(), cell(r.first_part).c_str(), cell(r.settle_map).c_str(),
                cell(r.rest_shown).c_str(), cell(r.all_lines).c_str(), r.lines);
    // The raw file gets the values without the table's rounding, and an unreached stage as NaN.
    // The column order must match the header that main writes.
    tsv << "rest\t" << r.scene << "\t" << r.x << "," << r.y << "\t" << r.take << "\t" << r.capture_ocr << "\t"
        << r.engine << "\t" << r.layout << "\t" << r.dispatch << "\t" << r.translate << "\t" << r.first_part << "\t"
        << r.settle_map << "\t" << r.rest_shown << "\t" << r.all_lines << "\t" << r.lines << "\n";
  }
  for (const auto& [scene, rs] : by_scene) {
    // Takes the column as a pointer to member. Each column's median is found separately, so the
    // stage medians in a row need not add up to the median total.
    auto med = [&](double RestSample::*f) {
      std::vector<double> v;
      for (const RestSample* r : rs) v.push_back(r->*f);
      return median(v);
    };
    double worst = 0;
    size_t shown = 0;
    for (const RestSample* r : rs) {
      // A rest without a window counts neither for the maximum nor as shown: 16 rests with one
      // dead end print 15/16 shown.
      if (std::isnan(r->settle_map)) continue;
      worst = std::max(worst, r->settle_map);
      ++shown;
    }
    std::printf("%-10s %9s %s%s%s%s%s%s%s%s%s%s   (max settle->mapped %.0f, %zu/%zu shown)\n", scene.c_str(),
                "median",
                cell(med(&RestSample::take)).c_str(), cell(med(&RestSample::capture_ocr)).c_str(),
                cell(med(&RestSample::engine)).c_str(), cell(med(&RestSample::layout)).c_str(),
                cell(med(&RestSample::dispatch)).c_str(), cell(med(&RestSample::translate)).c_str(),
                cell(med(&RestSample::first_part)).c_str(), cell(med(&RestSample::settle_map)).c_str(),
                cell(med(&RestSample::rest_shown)).c_str(), cell(med(&RestSample::all_lines)).c_str(), worst, shown,
                rs.size());
  }
}

void print_stages(const std::vector<StageSample>& stages, std::ostream& tsv) {
  std::printf("\nin-process stages on the same screens (ms, medians): capture, engine prepare / recognise / merge, "
              "OCR step 640x300 and 400x300, worker layout (refine)\n");
  // Single samples go to the raw file only; the console gets one row of medians per scene.
  std::map<std::string, std::vector<const StageSample*>> by_scene;
  for (const StageSample& s : stages) {
    by_scene[s.scene].push_back(&s);
    tsv << "stage\t" << s.scene << "\t" << s.capture << "\t" << s.prepare << "\t" << s.recognise << "\t" << s.merge
        << "\t" << s.step640 << "\t" << s.step400 << "\t" << s.layout << "\n";
  }
  std::printf("%-10s %8s %8s %8s %8s %8s %8s %8s\n", "scene", "capture", "prepare", "recog", "merge", "step640",
              "step400", "layout");
  for (const auto& [scene, ss] : by_scene) {
    auto med = [&](double StageSample::*f) {
      std::vector<double> v;
      for (const StageSample* s : ss) v.push_back(s->*f);
      return median(v);
    };
    std::printf("%-10s %s%s%s%s%s%s%s\n", scene.c_str(), cell(med(&StageSample::capture)).c_str(),
                cell(med(&StageSample::prepare)).c_str(), cell(med(&StageSample::recognise)).c_str(),
                cell(med(&StageSample::merge)).c_str(), cell(med(&StageSample::step640)).c_str(),
                cell(med(&StageSample::step400)).c_str(), cell(med(&StageSample::layout)).c_str());
  }
}

std::vector<qv::Point> rest_points(int x0, int y0, int dx, int dy, int nx, int ny, int count) {
  std::vector<qv::Point> points;
  // Columns and rows wrap separately, so neighbouring points differ in both directions. With 8
  // columns and 5 rows a pair repeats only after 40 points; from 340, 265 with steps 37 and 36,
  // point 9 is 377, 409.
  for (int i = 0; i < count; ++i) points.push_back({x0 + dx * (i % nx), y0 + dy * (i % ny)});
  return points;
}

}  // namespace

int main() {
  const fs::path home = qv::test::make_temp_dir("hover_bench");
  const qv::test::LoopbackServices services(home);
  if (!services.ok()) return 1;

  const auto window = qv::test::start_text_window(300, 250,
                                                  {"File Edit View Insert Format Tools Table Window Help",
                                                   "Save the current document before closing the window",
                                                   "Export the selected pages as a portable document file",
                                                   "Recent documents are listed in the order you opened them",
                                                   "Press the button below to check for updates now"},
                                                  home / "window.log");
  if (!window->wait_for_output("ready", 10s)) return 1;
  // The busy screen lies where the lower five-line grabs reach: it is shown only for its own rests.
  auto show_busy = [&] {
    auto busy = std::make_unique<ChildProcess>(
        std::vector<std::string>{qv::test::built("tests/gui/hover/qv_busy_window"), "0", "440"},
        std::map<std::string, std::string>{}, home / "busy.log");
    return busy->wait_for_output("ready", 10s) ? std::move(busy) : nullptr;
  };

  XWatch x;
  if (!x.ok()) return 1;
  const auto five = rest_points(340, 265, 37, 36, 8, 5, 16);
  const auto dense = rest_points(300, 560, 29, 31, 4, 3, 8);

  // The result-window path; no protection time, so every rest on a new point makes a new result window.
  ConsoleTail console(home / "app.log");
  Session s{console, x};
  size_t map0 = x.size();
  auto started = Clock::now();
  auto app = start_app(services, home, R"({"RANGE_INTERACT_MODE": "auto", "SHOW_STARTUP_TIP": false,
                                    "OVERLAY_PROTECT_SEC": 0.0})",
                       home / "app.log");
  const double startup = wait_main_window(s, map0, started);
  if (!s.watch([&] { return console.find("Alt+3 范围标记", 0).has_value(); }, 20s)) return 1;
  s.idle(3s);
  const IdleCost idle_start = idle_cost(s, app->pid(), 10s);
  qv::test::run_capture({"xdotool", "key", "alt+1"});
  s.idle(500ms);
  std::vector<RestSample> rests;
  for (const auto& p : five) rests.push_back(measure_rest(s, "five lines", p.x, p.y));
  auto busy = show_busy();
  if (!busy) return 1;
  for (const auto& p : dense) rests.push_back(measure_rest(s, "busy", p.x, p.y));
  busy.reset();
  const double rss_in_use = rss_mb(app->pid());
  qv::test::run_capture({"xdotool", "key", "alt+1"});  // off: range mark works either way
  x.move(kFarX, kFarY);
  std::vector<MarkSample> marks;
  for (int i = 0; i < 5; ++i) marks.push_back(measure_range_mark(s, 290 + 4 * i, 240, 700, 260));
  recognise_float(s, 290, 240, 700, 260);
  // The pool's extra engines, and the recognize action's, unload after 30 s without work.
  s.idle(32s);
  const IdleCost idle_after = idle_cost(s, app->pid(), 10s);
  app->signal(SIGTERM);
  app->wait(5s);

  // The interaction path.
  ConsoleTail console2(home / "app2.log");
  Session s2{console2, x};
  map0 = x.size();
  started = Clock::now();
  app = start_app(services, home, R"({"RANGE_INTERACT_MODE": "highlight", "SHOW_STARTUP_TIP": false,
                                "OVERLAY_PROTECT_SEC": 0.0})",
                  home / "app2.log");
  const double startup2 = wait_main_window(s2, map0, started);
  if (!s2.watch([&] { return console2.find("Alt+3 范围标记", 0).has_value(); }, 20s)) return 1;
  s2.idle(1s);
  qv::test::run_capture({"xdotool", "key", "alt+1"});
  s2.idle(500ms);
  std::vector<LayerSample> layers;
  for (size_t i = 0; i < 8; ++i) layers.push_back(measure_layer_rest(s2, five[i].x, five[i].y));
  app->signal(SIGTERM);
  app->wait(5s);

  std::vector<std::pair<std::string, qv::Point>> points;
  for (const auto& p : five) points.emplace_back("five lines", p);
  std::vector<StageSample> stages = measure_stages(points);
  points.clear();
  for (const auto& p : dense) points.emplace_back("busy", p);
  busy = show_busy();
  if (!busy) return 1;
  const auto busy_stages = measure_stages(points);
  stages.insert(stages.end(), busy_stages.begin(), busy_stages.end());
  busy.reset();
  fs::remove_all(home);

  std::ofstream tsv(kBin + "/hover_bench_samples.tsv");
  tsv << "# rest: scene point take capture+ocr engine layout dispatch translate valid->map settle->map rest->shown "
         "all_lines lines\n# stage: scene capture prepare recognise merge step640 step400 layout\n# layer: take to_valid "
         "valid->map settle->map map->translated\n# mark: crop ocr ->map release->map\n";
  print_rests(rests, tsv);

  std::printf("\ninteraction layer (ms): settle->take, take->lines, lines->mapped, settle->mapped, "
              "mapped->first line translated\n");
  std::vector<double> lm, lt;
  for (const LayerSample& l : layers) {
    std::printf("          %s%s%s%s%s\n", cell(l.take).c_str(), cell(l.to_valid).c_str(), cell(l.valid_map).c_str(),
                cell(l.settle_map).c_str(), cell(l.map_translated).c_str());
    tsv << "layer\t" << l.take << "\t" << l.to_valid << "\t" << l.valid_map << "\t" << l.settle_map << "\t"
        << l.map_translated << "\n";
    lm.push_back(l.settle_map);
    lt.push_back(l.map_translated);
  }
  std::printf("    median settle->mapped %.0f, mapped->translated %.0f\n", median(lm), median(lt));

  std::printf("\nrange mark 700x260 (ms): release->crop line, crop->lines, lines->mapped, release->mapped\n");
  std::vector<double> rm;
  for (const MarkSample& k : marks) {
    std::printf("          %s%s%s%s\n", cell(k.crop).c_str(), cell(k.ocr).c_str(), cell(k.map).c_str(),
                cell(k.release_map).c_str());
    tsv << "mark\t" << k.crop << "\t" << k.ocr << "\t" << k.map << "\t" << k.release_map << "\n";
    rm.push_back(k.release_map);
  }
  std::printf("    median release->mapped %.0f\n", median(rm));

  print_stages(stages, tsv);

  std::printf("\nstart-up and idle: start->main window %.0f / %.0f ms; idle after start %.0f MB, %.2f %% CPU; "
              "in use %.0f MB; idle 30 s after use %.0f MB, %.2f %% CPU\n",
              startup, startup2, idle_start.rss, idle_start.cpu_percent, rss_in_use, idle_after.rss,
              idle_after.cpu_percent);
  std::printf("raw samples: %s/hover_bench_samples.tsv\n", kBin.c_str());
  return 0;
}
