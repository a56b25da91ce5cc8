#pragma once
// The capture-range rows of the settings window without their widgets: presets, typed sizes and the smart
// extension, each clamped to the window's limits.
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct RangePreset {
  const char* key;  // the RANGE_MODE value
  int width;
  int height;
};

// _RANGE_PRESETS: the four sized presets; "custom" has no size of its own.
inline constexpr RangePreset kRangePresets[] = {
    {"word", 100, 50}, {"small", 200, 100}, {"medium", 400, 300}, {"large", 500, 600}};

const RangePreset* find_range_preset(std::string_view key);

// A whole decimal number with optional blanks around it and an optional leading sign; none otherwise.
// Numbers too large for an int saturate, so they clamp like any other out-of-range entry.
std::optional<int> parse_whole_number(std::string_view text);

struct CaptureSize {
  int width;
  int height;
  std::string mode;  // RANGE_MODE after the change
};

// The "✓" of the size row: none when either entry is not a whole number. A size that leaves a sized preset
// switches the mode to "custom"; "custom" and unknown modes stay as they are.
std::optional<CaptureSize> typed_capture_size(std::string_view width, std::string_view height,
                                              const std::string& mode);

// The "✓" of the smart-extension row.
std::optional<int> typed_extension(std::string_view text);

// The font-size buttons: one step, kept within 3..15.
int step_font_size(int size, int delta);

std::string size_label(int width, int height);     // "400×300"
std::string total_label(int width, int extension);  // "总宽640px"

}  // namespace qv
