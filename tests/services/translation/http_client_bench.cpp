// HTTPS client benchmark (not a test): sequential form posts through one client to the loopback fake translation
// server, as hover translation sends them. Reports the total and the median time per call; asserts nothing.
//   build-test/tests/services/translation/http_client_bench [calls]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fake_translation_server.h"
#include "platform/http_client.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  namespace fs = std::filesystem;
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const fs::path dir = fs::temp_directory_path() / ("qv_http_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int failed = 0;
  std::vector<double> ms;
  {
    qv::FakeTranslationServer server(dir);
    server.start();
    const qv::HttpClient client(server.ca_file().string());
    const qv::HttpFields form = {{"q", "Save file"}, {"from", "en"}, {"to", "zh-CHS"}};
    for (int i = 0; i < calls; ++i) {
      const auto start = Clock::now();
      const qv::HttpResponse r = client.post_form(server.base_url() + "/api", form, std::chrono::seconds(5));
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!r.answered()) ++failed;
    }
  }
  fs::remove_all(dir);
  double total = 0;
  for (const double t : ms) total += t;
  const double first = ms.front();
  std::sort(ms.begin(), ms.end());
  std::printf("%d sequential post_form calls: total %.1f ms, median %.2f ms, first %.2f ms, %d failed\n", calls,
              total, ms[ms.size() / 2], first, failed);
  return 0;
}
