/*
 * Checks DiagLog in two ways: format_line against exact strings for chosen local times, and
 * write() by reading back the files it leaves. The DiagLogFile fixture gives a test its own
 * temporary folder and removes it afterwards. The writing tests capture standard output, because
 * write() also prints its line there, and compare both copies. Checks on file lines depend on the
 * fixed width of the "[HH:MM:SS.mmm]" prefix, 14 characters.
 */
#include "translation/diag_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Goes through mktime with local wall-clock fields, so the expected hour does not depend on the
// machine's time zone.
system_clock::time_point local_time(int hour, int minute, int second, microseconds fraction) {
  std::tm tm{};
  tm.tm_year = 124;
  tm.tm_mon = 0;
  tm.tm_mday = 15;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out daylight saving itself; 0 would shift the hour where it
  // is in force on this day.
  tm.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&tm)) + fraction;
}

TEST(DiagLog, FormatsLocalTimeWithMillisecondsCut) {
  EXPECT_EQ(DiagLog::format_line("YouDao", "en2zh 开始: text=Hello", local_time(10, 42, 7, microseconds(123900))),
            "[10:42:07.123][YouDao] en2zh 开始: text=Hello");
  // Rounding would give 1000 ms here and carry into the next day.
  EXPECT_EQ(DiagLog::format_line("ECS-Proxy", "x", local_time(23, 59, 59, microseconds(999999))),
            "[23:59:59.999][ECS-Proxy] x");
  EXPECT_EQ(DiagLog::format_line("YouDao", "", local_time(0, 0, 0, microseconds(0))), "[00:00:00.000][YouDao] ");
}

class DiagLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder.
    _dir = fs::temp_directory_path() / ("qv_diag_" + std::to_string(::getpid()));
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }
  fs::path _dir;
};

TEST_F(DiagLogFile, ConcurrentWritersAppendWholeLinesToAnOwnerOnlyFile) {
  const DiagLog log(_dir);
  // The temporary stream closes at the end of the statement, so this line is on disk before the
  // writers start.
  std::ofstream(log.file()) << "earlier line\n";
  fs::permissions(log.file(), fs::perms::owner_read | fs::perms::owner_write);
  constexpr int threads = 8, lines = 100;
  ::testing::internal::CaptureStdout();
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([&, t] {
      // Each thread repeats a letter of its own, so two interleaved writes would show up as mixed
      // letters or a wrong length.
      for (int i = 0; i < lines; ++i) log.write("YouDao", "t" + std::to_string(t) + " " + std::string(3000, 'a' + t));
    });
  for (auto& w : writers) w.join();
  const std::string console = ::testing::internal::GetCapturedStdout();

  std::ifstream in(log.file());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "earlier line");
  std::map<int, int> per_thread;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.size(), std::string("[00:00:00.000][YouDao] t0 ").size() + 3000) << line.substr(0, 40);
    // The time takes 14 characters, "[YouDao]" 8 and the space 1, so 't' is at 23, the digit at 24
    // and the letters start at 26. This needs thread numbers of one digit.
    const int t = line[24] - '0';
    EXPECT_EQ(line.substr(26), std::string(3000, 'a' + t));
    ++per_thread[t];
  }
  for (int t = 0; t < threads; ++t) EXPECT_EQ(per_thread[t], lines);
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), threads * lines);
}

TEST_F(DiagLogFile, NewFileIsReadableByItsOwnerOnlyAndAMissingFolderIsIgnored) {
  const DiagLog log(_dir);
  ::testing::internal::CaptureStdout();
  log.write("YouDao", "first");
  DiagLog(_dir / "missing").write("YouDao", "second");
  const std::string console = ::testing::internal::GetCapturedStdout();
  struct stat st {};
  ASSERT_EQ(::stat(log.file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(console.find("][YouDao] second\n"), std::string::npos) << "the console line stays";
  EXPECT_FALSE(fs::exists(_dir / "missing"));
}

TEST_F(DiagLogFile, GrowsToItsLimitThenMovesAsideAndStaysPrivate) {
  const DiagLog log(_dir, 1000);
  const auto mode_of = [](const fs::path& file) {
    struct stat st {};
    // A file that cannot be examined gives 0, which fails the comparison with 0600.
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  };
  std::ofstream(log.file()) << "made by someone else\n";
  fs::permissions(log.file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ::testing::internal::CaptureStdout();
  log.write("YouDao", "line 10 " + std::string(70, 'x'));
  EXPECT_EQ(mode_of(log.file()), 0600u) << "a wider file is narrowed at once";
  // A line takes 102 bytes with its line break: nine (918) fit into 1000, ten (1020) do not.
  for (int i = 11; i < 40; ++i) log.write("YouDao", "line " + std::to_string(i) + " " + std::string(70, 'x'));
  log.write("YouDao", "two\nlines");
  const std::string console = ::testing::internal::GetCapturedStdout();

  // The older file was full when it was moved, and with the current one it holds the latest lines in order.
  std::vector<std::string> kept;
  for (const fs::path& file : {log.previous_file(), log.file()}) {
    EXPECT_EQ(mode_of(file), 0600u) << file;
    EXPECT_LE(fs::file_size(file), 1000u) << file;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) kept.push_back(line.substr(14));
  }
  EXPECT_GT(fs::file_size(log.previous_file()), 900u);
  ASSERT_GE(kept.size(), 12u);
  EXPECT_EQ(kept.back(), "[YouDao] two\\nlines") << "one line per message";
  for (size_t k = 0; k + 1 < kept.size(); ++k)
    EXPECT_EQ(kept[k], "[YouDao] line " + std::to_string(40 - (kept.size() - 1) + k) + " " + std::string(70, 'x'));
  // One line before the loop, 29 in it and one after it.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 31);
  EXPECT_TRUE(console.ends_with("[YouDao] two\\nlines\n"));
}

}  // namespace
}  // namespace qv
