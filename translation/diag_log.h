#pragma once
// The translator's diagnostic log: every line is printed and appended whole to a file that only its owner may
// read, one writer at a time across the process.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

class DiagLog {
 public:
  static constexpr const char* FILE_NAME = ".quorvantis_diag.log";

  // The log file inside `folder`.
  explicit DiagLog(const std::filesystem::path& folder);
  // The user's home folder.
  static std::filesystem::path home_folder();

  // "[HH:MM:SS.mmm][tag] message" in local time, milliseconds cut.
  static std::string format_line(std::string_view tag, std::string_view message,
                                 std::chrono::system_clock::time_point when);
  void write(std::string_view tag, std::string_view message) const;
  const std::filesystem::path& file() const { return _file; }

 private:
  std::filesystem::path _file;
};

}  // namespace qv
