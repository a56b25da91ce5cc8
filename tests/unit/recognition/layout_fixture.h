#pragma once
// Built-in settings for the layout tests, and stdout capture for their console lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/config.h"
#include "recognition/layout_settings.h"
#include "recognition/ocr_line.h"

namespace qv {

inline void PrintTo(const OcrLine& l, std::ostream* os) {
  *os << "{\"" << l.text << "\", " << l.left << ", " << l.top << ", " << l.right << ", " << l.bottom << "}";
}

}  // namespace qv

namespace qv::test {

inline std::filesystem::path unused_settings_file() {
  return std::filesystem::temp_directory_path() / "qv_recognition_tests_never_written.json";
}

inline LayoutSettings default_layout() {
  static const Config config(unused_settings_file());
  return read_layout_settings(config);
}

// Runs `fn` and returns what it printed.
template <class Fn>
std::string printed_by(Fn&& fn) {
  ::testing::internal::CaptureStdout();
  fn();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace qv::test
