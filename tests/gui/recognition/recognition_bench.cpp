// Recognition benchmark: the whole OCR step on the fixed rendered scenes. Prints the character error rate
// against the known text and the median time per crop size. Not a test: it asserts nothing.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "settings/config.h"
#include "common/utf8.h"
#include "recognition/recognizer.h"
#include "tests/unit/recognition/scenes.h"

namespace {

using namespace qv;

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

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  Config config(std::filesystem::temp_directory_path() / "qv_recognition_bench_settings.json");
  Recognizer recognizer(config);
  if (!recognizer._ocr_engine()) return 1;

  struct Totals {
    size_t errors = 0, chars = 0;
  };
  std::map<bool, Totals> by_kind;
  std::map<std::string, std::vector<double>> times_by_size;
  for (const test::Scene& scene : test::benchmark_scenes()) {
    std::vector<OcrLine> lines;
    std::vector<double> times;
    {
      QuietStdout quiet;
      for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        lines = recognizer._ocr_with_engine(scene.image);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      }
    }
    const std::string expected = test::expected_text(scene), got = test::recognised_text(scene, lines);
    const size_t errors = test::edit_distance(expected, got), chars = utf8::length(expected);
    by_kind[scene.mixed].errors += errors;
    by_kind[scene.mixed].chars += chars;
    const std::string size = std::to_string(scene.image.width()) + "x" + std::to_string(scene.image.height());
    times_by_size[size].insert(times_by_size[size].end(), times.begin(), times.end());
    std::fprintf(stderr, "%-28s CER %5.2f %% (%zu/%zu)  median %6.1f ms\n", scene.name.c_str(),
                 100.0 * errors / std::max<size_t>(chars, 1), errors, chars, median(times));
    if (errors) std::fprintf(stderr, "  expected:\n%s\n  recognised:\n%s\n", expected.c_str(), got.c_str());
  }
  for (const auto& [mixed, t] : by_kind)
    std::fprintf(stderr, "%s lines: CER %.2f %% (%zu errors in %zu characters)\n",
                 mixed ? "mixed Chinese/English" : "English UI", 100.0 * t.errors / std::max<size_t>(t.chars, 1),
                 t.errors, t.chars);
  for (const auto& [size, times] : times_by_size)
    std::fprintf(stderr, "median OCR step %s: %.1f ms over %zu runs\n", size.c_str(), median(times), times.size());
  return 0;
}
