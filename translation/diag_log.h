#pragma once
// The translator's diagnostic log: every line is printed and appended whole to a file that only its owner may
// read, one writer at a time across the process. A message is kept to one bounded line, and a file that would
// grow past its limit is moved aside to "<name>.1" (replacing the older one) before the next line is written.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

class DiagLog {
 public:
  static constexpr const char* FILE_NAME = ".quorvantis_diag.log";

  static constexpr std::uintmax_t DEFAULT_MAX_BYTES = 4u << 20;

  // The log file inside `folder`.
  explicit DiagLog(const std::filesystem::path& folder, std::uintmax_t max_bytes = DEFAULT_MAX_BYTES);
  // The user's home folder.
  static std::filesystem::path home_folder();

  // "[HH:MM:SS.mmm][tag] message" in local time, milliseconds cut.
  static std::string format_line(std::string_view tag, std::string_view message,
                                 std::chrono::system_clock::time_point when);
  void write(std::string_view tag, std::string_view message) const;
  const std::filesystem::path& file() const { return _file; }
  std::filesystem::path previous_file() const;

 private:
  std::filesystem::path _file;
  std::uintmax_t _max_bytes;
};

}  // namespace qv
