// Recognition benchmark: what hover translation sends to the translator, scene by scene and group by group, set
// against plain Tesseract on the same images in the same run. Reports the character error rate (white space left
// out), the word accuracy and the median time of the OCR step per crop size. Not a test: it asserts nothing.
// Text the program leaves out by design (mostly Chinese pieces) is expected from neither reader.
// The smart-range group needs an X display (run it under tests/with-xvfb.sh); without one it is left out.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "common/utf8.h"
#include "hover/line_filter.h"
#include "plain_tesseract.h"
#include "recognition/capture_around_mouse.h"
#include "recognition/ocr_step.h"
#include "recognition/recognizer.h"
#include "screen_painter.h"
#include "settings/config.h"
#include "tests/unit/recognition/scenes.h"
#include "tests/unit/recognition/screen_kinds.h"

namespace {

using namespace qv;
using Lines = std::vector<OcrLine>;

// The OCR step prints a line per call; the benchmark's own report goes to stderr so it stays readable.
class QuietStdout {
 public:
  QuietStdout() : _saved(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(_saved, STDOUT_FILENO);
    ::close(_saved);
  }

 private:
  int _saved;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

template <class Sequence>
size_t levenshtein(const Sequence& x, const Sequence& y) {
  std::vector<size_t> previous(y.size() + 1), current(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) previous[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j <= y.size(); ++j)
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
    std::swap(previous, current);
  }
  return previous[y.size()];
}

// Errors against the known text: characters with white space left out, and whole words.
struct Score {
  size_t char_errors = 0, chars = 0, word_errors = 0, words = 0;

  void add(const std::string& expected, const std::string& got) {
    const auto letters = [](const std::string& s) {
      std::u32string out;
      for (char32_t c : utf8::decode(s))
        if (!utf8::is_space(c)) out += c;
      return out;
    };
    const std::u32string e = letters(expected);
    char_errors += levenshtein(e, letters(got));
    chars += e.size();
    const std::vector<std::string> w = utf8::split_words(expected);
    word_errors += levenshtein(w, utf8::split_words(got));
    words += w.size();
  }
  void add(const Score& other) {
    char_errors += other.char_errors;
    chars += other.chars;
    word_errors += other.word_errors;
    words += other.words;
  }
  double cer() const { return 100.0 * char_errors / std::max<size_t>(chars, 1); }
  double word_accuracy() const {
    return std::max(0.0, 100.0 - 100.0 * word_errors / std::max<size_t>(words, 1));
  }
};

// What the hover worker hands to the translator: its line filter over the recognised lines, texts trimmed.
Lines as_sent(const Lines& lines) {
  Lines sent = filter_lines(lines);
  for (OcrLine& line : sent) line.text = trim_text(line.text);
  return sent;
}

struct Result {
  Score ours, plain;
};

// The text the program is meant to send: pieces its item filter leaves out by design (mostly Chinese) are
// expected from neither reader, and taken out of plain Tesseract's lines too, so both are scored on the same text.
test::SentText sent_text(const test::Scene& scene) {
  return test::expected_sent_text(scene, [](const std::string& piece) { return !is_mostly_chinese(piece); });
}

std::vector<Rect> boxes_of(const std::vector<test::ScenePiece>& pieces, int dx, int dy) {
  std::vector<Rect> boxes;
  for (const test::ScenePiece& p : pieces) boxes.push_back({p.box.left - dx, p.box.top - dy, p.box.width, p.box.height});
  return boxes;
}

void report_scene(const std::string& name, const test::SentText& expected, const std::string& ours,
                  const std::string& plain, Result& result) {
  Score o, p;
  o.add(expected.text, ours);
  p.add(expected.text, plain);
  std::fprintf(stderr, "  %-32s ours CER %5.2f %% words %5.1f %%   plain CER %5.2f %% words %5.1f %%\n", name.c_str(),
               o.cer(), o.word_accuracy(), p.cer(), p.word_accuracy());
  for (const test::ScenePiece& piece : expected.left_out)
    std::fprintf(stderr, "    left out of both, not sent by design: \"%s\"\n", piece.text.c_str());
  if (ours != expected.text)
    std::fprintf(stderr, "    expected:\n%s\n    ours:\n%s\n", expected.text.c_str(), ours.c_str());
  if (plain != expected.text) std::fprintf(stderr, "    plain:\n%s\n", plain.c_str());
  result.ours.add(o);
  result.plain.add(p);
}

class Bench {
 public:
  explicit Bench(int runs)
      : _runs(runs), _config(std::filesystem::temp_directory_path() / "qv_recognition_bench_settings.json"),
        _recognizer(_config) {}

  bool has_engine() const { return _recognizer._ocr_engine() != nullptr; }

  // The fixed range: the OCR step on the crop, then the word refinement, as hover translation runs them.
  Result fixed(const test::BenchGroup& group) {
    Result result;
    for (const test::Scene& scene : group.scenes) {
      const test::SentText expected = sent_text(scene);
      const std::vector<Rect> left_out = boxes_of(expected.left_out, 0, 0);
      Lines ours, plain;
      for (int i = 0; i < _runs; ++i) {
        const auto start = Clock::now();
        plain = _plain.read(scene.image, left_out);
        const auto middle = Clock::now();
        {
          QuietStdout quiet;
          ours = _recognizer._ocr_with_engine(scene.image);
        }
        _times[size_of(scene)].plain.push_back(ms(start, middle));
        _times[size_of(scene)].ours.push_back(ms(middle, Clock::now()));
      }
      {
        QuietStdout quiet;
        ours = _recognizer._refine_word_positions(ours);
      }
      report_scene(scene.name, expected, test::recognised_text(scene, as_sent(ours)),
                   test::recognised_text(scene, plain), result);
      const size_t ours_extra = test::extra_pieces(scene, as_sent(ours)), plain_extra = test::extra_pieces(scene, plain);
      if (ours_extra || plain_extra)
        std::fprintf(stderr, "    pieces beyond the labels: ours %zu, plain %zu\n", ours_extra, plain_extra);
    }
    return result;
  }

  // The smart range on the screen; plain Tesseract reads the strip the smart range grabs.
  Result smart(const std::vector<test::SmartScene>& scenes, test::ScreenPainter& painter) {
    Result result;
    _config.set(cfg::RANGE_EXTEND_MODE, std::string("smart"));
    for (const test::SmartScene& s : scenes) {
      painter.show(s.screen.image);
      _config.set(cfg::RANGE_CAPTURE_WIDTH, s.box_width);
      _config.set(cfg::RANGE_CAPTURE_HEIGHT, s.box_height);
      ScreenCapture capture(_config);
      const CaptureResult cap = capture.capture_around_mouse(s.x, s.y);
      capture.close();
      std::optional<SmartRangeResult> found;
      const auto start = Clock::now();
      {
        QuietStdout quiet;
        found = _recognizer._smart_range_ocr(cap.image, cap.left, cap.top, cap.extend_left,
                                             cap.extend_left + cap.box_width());
      }
      const auto middle = Clock::now();
      Lines ours = found ? as_sent(found->lines) : Lines{};
      for (OcrLine& l : ours) shift(l, cap.left, cap.top);
      const int box_left = cap.left + cap.extend_left;
      const int x0 = std::max(0, box_left - kSmartWidening);
      const int x1 = std::min(s.screen.image.width(), box_left + cap.box_width() + kSmartWidening);
      const test::SentText expected = sent_text(s.screen);
      Lines plain = _plain.read(s.screen.image.crop({x0, cap.top, x1 - x0, cap.image.height()}),
                                boxes_of(expected.left_out, x0, cap.top));
      // The smart range's time includes its grab of the strip.
      Times& times = _times["smart strip " + std::to_string(x1 - x0) + "x" + std::to_string(cap.image.height())];
      times.ours.push_back(ms(start, middle));
      times.plain.push_back(ms(middle, Clock::now()));
      for (OcrLine& l : plain) shift(l, x0, cap.top);
      report_scene(s.screen.name, expected, test::recognised_text(s.screen, ours),
                   test::recognised_text(s.screen, plain), result);
    }
    return result;
  }

  void report_times() const {
    for (const auto& [size, t] : _times) {
      const double ours = median(t.ours), plain = median(t.plain);
      std::fprintf(stderr, "median OCR step %s: ours %.1f ms, plain Tesseract %.1f ms (%.2fx) over %zu runs each\n",
                   size.c_str(), ours, plain, ours / std::max(plain, 1e-9), t.ours.size());
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Times {
    std::vector<double> ours, plain;
  };
  static double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  }
  static std::string size_of(const test::Scene& scene) {
    return std::to_string(scene.image.width()) + "x" + std::to_string(scene.image.height());
  }
  static void shift(OcrLine& l, int dx, int dy) {
    l.left += dx;
    l.right += dx;
    l.top += dy;
    l.bottom += dy;
  }

  int _runs;
  Config _config;
  Recognizer _recognizer;
  test::PlainTesseract _plain;
  std::map<std::string, Times> _times;
};

// Every group under 1 % CER on English interface text, 2 % on mixed and hard text, and never worse than plain.
const char* verdict(const test::BenchGroup::Kind kind, const Result& r) {
  const double goal = kind == test::BenchGroup::english ? 1.0 : 2.0;
  const bool under = r.ours.cer() < goal;
  const bool not_worse = r.ours.cer() <= r.plain.cer() && r.ours.word_accuracy() >= r.plain.word_accuracy();
  return under && not_worse ? "met" : under ? "worse than plain" : not_worse ? "above goal" : "above goal, worse";
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Bench bench(runs);
  if (!bench.has_engine()) return 1;

  std::vector<std::pair<test::BenchGroup, Result>> rows;
  const auto run_fixed = [&](std::vector<test::BenchGroup> groups) {
    for (test::BenchGroup& group : groups) {
      std::fprintf(stderr, "%s\n", group.name.c_str());
      Result result = bench.fixed(group);
      rows.emplace_back(std::move(group), result);
    }
  };
  run_fixed(test::benchmark_groups());
  // Kinds that real applications show: large single words, code tokens, menus, man pages, numbers, check boxes.
  run_fixed(test::screen_kind_groups());
  if (std::getenv("DISPLAY")) {
    std::fprintf(stderr, "smart range, small boxes and a dense list\n");
    test::ScreenPainter painter;
    const Result result = bench.smart(test::smart_scenes(), painter);
    rows.push_back({{"smart range", test::BenchGroup::english, {}}, result});
  } else {
    std::fprintf(stderr, "smart range: left out, no X display\n");
  }

  // The words Tesseract is least sure of, and strips of the small boxes.
  run_fixed(test::least_sure_word_groups());
  if (std::getenv("DISPLAY")) {
    std::fprintf(stderr, "smart range strips: a long URL, light grey text, a 13 px sentence\n");
    test::ScreenPainter painter;
    std::vector<test::SmartScene> scenes = test::smart_strip_scenes();
    scenes.push_back(test::smart_small_sentence());
    for (const test::SmartScene& scene : scenes) {
      const Result result = bench.smart({scene}, painter);
      rows.push_back({{scene.screen.name, test::BenchGroup::hard, {}}, result});
    }
  }

  std::fprintf(stderr, "\n%-28s %9s %8s   %9s %8s   %s\n", "group", "ours CER", "words", "plain CER", "words", "goal");
  for (const auto& [group, r] : rows)
    std::fprintf(stderr, "%-28s %7.2f %% %6.1f %%   %7.2f %% %6.1f %%   %s\n", group.name.c_str(), r.ours.cer(),
                 r.ours.word_accuracy(), r.plain.cer(), r.plain.word_accuracy(), verdict(group.kind, r));
  bench.report_times();
  return 0;
}
