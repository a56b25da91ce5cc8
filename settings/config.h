#pragma once
// The one settings object: typed keys with built-in values, 60 of them kept in the user settings file.
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

template <class T>
struct Key {
  const char* name;
};

// Every key the program knows. Built-in values, file order and restore values live in config.cpp.
namespace cfg {
#define QV_KEY(type, name) inline constexpr Key<type> name{#name};
// Capture range of hover translation
QV_KEY(int, RANGE_CAPTURE_WIDTH)
QV_KEY(int, RANGE_CAPTURE_HEIGHT)
QV_KEY(std::string, RANGE_MODE)
QV_KEY(int, SMART_EXTEND_PX)
QV_KEY(std::string, RANGE_EXTEND_MODE)
// Hover trigger
QV_KEY(int, MOVE_THRESHOLD)
QV_KEY(double, OVERLAY_PROTECT_SEC)
QV_KEY(double, COOLDOWN)
QV_KEY(double, SETTLE_TIME)
// Layout analysis
QV_KEY(double, SPARSE_GAP_RATIO)
QV_KEY(double, BOX_SCAN_INTERVAL)
QV_KEY(double, PREPROCESS_SCALE)
QV_KEY(double, JUMP_THRESHOLD)
QV_KEY(double, SAFETY_FLOOR_RATIO)
QV_KEY(double, WORD_WIDTH_RATIO)
QV_KEY(double, CHAR_WIDTH_RATIO)
QV_KEY(double, UNIFORM_GAP_RATIO)
QV_KEY(int, UNIFORM_MIN_PX)
QV_KEY(double, LINE_GROUP_RATIO)
QV_KEY(double, AVG_WORD_LEN_MAX)
QV_KEY(double, LENGTH_RATIO_MAX)
QV_KEY(double, TWO_WORD_WIDTH_RATIO)
QV_KEY(double, SPACE_RATIO_MENU)
QV_KEY(double, SPACE_RATIO_LABEL)
QV_KEY(double, SPACE_RATIO_NORMAL)
QV_KEY(bool, ENABLE_FUNCTION_WORDS)
QV_KEY(bool, ENABLE_ELLIPSIS_CHECK)
QV_KEY(bool, ENABLE_MENU_WORDS)
// Display of results
QV_KEY(int, TOOLTIP_FONT_SIZE)
QV_KEY(std::string, TOOLTIP_FG)
QV_KEY(std::string, TOOLTIP_FONT)
QV_KEY(std::string, RESULT_POSITION)
QV_KEY(std::string, DISPLAY_MODE)
QV_KEY(std::string, MASK_BG_COLOR)
QV_KEY(std::string, RANGE_INTERACT_MODE)
QV_KEY(std::string, INDICATOR_MODE)
QV_KEY(std::string, TRANSPARENT_BG)
// Translation
QV_KEY(std::string, YOUDAO_DOMAIN)
QV_KEY(std::string, TRANSLATION_PATHWAY)
QV_KEY(std::string, TRANSLATION_SERVICE)
QV_KEY(std::string, YOUDAO_APP_KEY)
QV_KEY(std::string, YOUDAO_APP_SECRET)
// Hotkeys
QV_KEY(std::string, HOTKEY_TOGGLE)
QV_KEY(std::string, HOTKEY_SELECT)
QV_KEY(std::string, HOTKEY_RANGE_MARK)
QV_KEY(std::string, HOTKEY_SS_ANNOTATION)
QV_KEY(std::string, HOTKEY_SS_TRANSLATE)
QV_KEY(std::string, HOTKEY_SS_TOGGLE)
QV_KEY(std::string, HOTKEY_SS_RECOGNIZE)
QV_KEY(std::string, HOTKEY_SS_AUTO_RECT)
QV_KEY(std::string, HOTKEY_SS_AUTO_ELLIPSE)
QV_KEY(std::string, HOTKEY_SS_AUTO_NUM)
QV_KEY(std::string, HOTKEY_SS_RECOLOR)
QV_KEY(std::string, HOTKEY_SS_RECT)
QV_KEY(std::string, HOTKEY_SS_ELLIPSE)
QV_KEY(std::string, HOTKEY_SS_LINE)
QV_KEY(std::string, HOTKEY_SS_ARROW)
QV_KEY(std::string, HOTKEY_SS_PENCIL)
QV_KEY(std::string, HOTKEY_SS_MARKER)
QV_KEY(std::string, HOTKEY_SS_TEXT)
QV_KEY(std::string, HOTKEY_SS_SELECT)
// Main window, tray and console
QV_KEY(bool, SHOW_STARTUP_TIP)
QV_KEY(std::string, CLOSE_BUTTON_ACTION)
QV_KEY(bool, TRAY_NOTIFY_SHOWN)
QV_KEY(bool, AUTO_START)
QV_KEY(int, OCR_CACHE_SIZE)
#undef QV_KEY
}  // namespace cfg

class Config {
 public:
  using Value = std::variant<int, double, bool, std::string>;

  // Starts from the built-in values; `user_file` is where the settings are loaded from and saved to.
  explicit Config(std::filesystem::path user_file = default_user_file());

  template <class T>
  T get(Key<T> key) const {
    std::lock_guard lock(mutex_);
    return std::get<T>(values_.at(key.name));
  }
  // A value the key does not allow (out of range, unknown hotkey, not a colour) falls back to the built-in value
  // with one console line naming the key.
  template <class T>
  void set(Key<T> key, T value) {
    set_value(key.name, Value(std::move(value)));
  }
  void set(Key<std::string> key, const char* value) { set(key, std::string(value)); }

  // Access by settings name; set_value refuses unknown names and values of the wrong type, and says whether the
  // value given was stored.
  std::optional<Value> get_value(std::string_view name) const;
  bool set_value(std::string_view name, Value value);

  // Colour names beyond the "#RRGGBB" forms are known only to the window system: this check, when given, decides
  // them once here instead of at every draw. Only the thread that sets keys calls it.
  void set_colour_check(std::function<bool(const std::string&)> known_colour);

  // Reads at most `kMaxFileBytes` of a regular file. A damaged file is reported once and kept beside the real
  // file as "<name>.bad" by the next save, before that save replaces it; earlier ones move to ".bad.1" and on.
  // A file that could not be read is not replaced while it stays unreadable, and kept as ".bad" once it is not.
  bool load_user_config();
  // Writes through a symbolic link under a lock file beside the settings, keeps the file's mode (always with
  // read and write for its owner), and replaces the file only once the new text is on disk. A file its owner may
  // not write is left alone. Each cause of failure prints one console line until a save succeeds.
  bool save_user_config();
  bool restore_defaults();
  // Why the last save failed, without the file's name (the console line has it); empty after a good one.
  const std::string& save_error() const { return save_error_; }
  // Puts every persisted key back to what the file held when it was last read or written.
  void restore_stored_values();

  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // The settings file's exact text for the current values.
  std::string to_file_text() const;
  const std::filesystem::path& user_config_file() const { return user_file_; }

  static const std::vector<std::string>& persist_keys();  // the 60 persisted keys, in file order
  static std::optional<Value> restore_value(std::string_view name);  // none for keys that restore leaves alone
  static std::optional<Value> builtin_value(std::string_view name);
  // ~/.quorvantis_user_config.json, the home taken from the password database without HOME; empty when the
  // user has no home at all.
  static std::filesystem::path default_user_file();

 private:
  bool valid(std::string_view name, const Value& value) const;
  std::optional<std::string> read_user_file(const std::filesystem::path& file);
  bool apply_file_text(const std::string& text);
  bool save_failed(const std::filesystem::path& where, const std::string& why);
  void keep_as_stored();

  std::filesystem::path user_file_;
  std::function<bool(const std::string&)> known_colour_;
  // damaged: the next save keeps it as ".bad"; unreadable: no save replaces it until it can be read.
  enum class FileState { usable, damaged, unreadable } file_state_ = FileState::usable;
  std::string save_error_, save_failure_;  // the reason, and the whole console line
  mutable std::mutex mutex_;
  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, Value, std::less<>> stored_;  // as last read from or written to the file
};

}  // namespace qv
