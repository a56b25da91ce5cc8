/*
 * Each line is formatted, printed to stdout and then appended to the file, which is opened and
 * closed for every line. One mutex shared by all DiagLog objects covers printing, the size check,
 * the rename and the write, so threads cannot interleave lines or rotate twice. File errors are
 * silent, as the line has already been printed.
 */
#include "translation/diag_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "translation/text_util.h"

namespace qv {
namespace {

std::mutex write_mutex;

int open_private(const std::filesystem::path& file) {
  // Mode 0600 applies only when this call creates the file. O_NOFOLLOW makes the open fail if the
  // log's name is a symbolic link.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A file made earlier with wider permissions is narrowed: it holds screen text.
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  return fd;
}

void append(const std::filesystem::path& file, const std::filesystem::path& previous, std::uintmax_t max_bytes,
            const std::string& line) {
  int fd = open_private(file);
  if (fd < 0) return;
  struct stat st {};
  // With a limit of 100 and 90 bytes present, a 10-byte line still fits and an 11-byte line
  // rotates. An empty file is never moved, so a line longer than the limit is still written.
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) + line.size() > max_bytes) {
    ::close(fd);
    if (::rename(file.c_str(), previous.c_str()) != 0) return;
    // The file must be opened anew, since a descriptor follows the renamed file and not the name.
    fd = open_private(file);
    if (fd < 0) return;
  }
  for (size_t done = 0; done < line.size();) {
    // write may take only part of the line, so the loop goes on from the first unwritten byte.
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

DiagLog::DiagLog(const std::filesystem::path& folder, std::uintmax_t max_bytes)
    : _file(folder / FILE_NAME), _max_bytes(max_bytes) {}

std::filesystem::path DiagLog::previous_file() const {
  std::filesystem::path previous = _file;
  previous += ".1";
  return previous;
}

std::filesystem::path DiagLog::home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string DiagLog::format_line(std::string_view tag, std::string_view message,
                                 std::chrono::system_clock::time_point when) {
  // Flooring instead of truncating keeps the millisecond part in 0 to 999 even for times before
  // the epoch.
  const auto whole = std::chrono::floor<std::chrono::seconds>(when);
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(when - whole);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(whole);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d.%03d][", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis.count()));
  std::string line = stamp;
  line += tag;
  line += "] ";
  line += message;
  return line;
}

void DiagLog::write(std::string_view tag, std::string_view message) const {
  const std::string line = format_line(tag, text::one_line(message), std::chrono::system_clock::now()) + "\n";
  std::lock_guard lock(write_mutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  append(_file, previous_file(), _max_bytes, line);
}

}  // namespace qv
