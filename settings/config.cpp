#include "settings/config.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include "common/json_depth.h"
#include "common/utf8.h"

namespace qv {
namespace {

// What a key allows: numbers within a closed range, texts up to a length, hotkey strings, colours.
struct Check {
  // Only the number kind uses lo and hi; the other kinds leave them at 0.
  enum Kind { flag, number, text, hotkey, colour } kind;
  double lo = 0, hi = 0;
};
constexpr Check flag() { return {Check::flag}; }
constexpr Check range(double lo, double hi) { return {Check::number, lo, hi}; }
constexpr Check text() { return {Check::text}; }
constexpr Check hotkey() { return {Check::hotkey}; }
constexpr Check colour() { return {Check::colour}; }

struct KeyInfo {
  const char* name;
  Config::Value builtin;
  bool persisted;
  Check check;
};

// Built-in values; the persisted keys appear here in their file order.
const std::vector<KeyInfo>& key_table() {
  using S = std::string;
  // The literal fixes the key's type: 20 makes MOVE_THRESHOLD an integer, while 3.0 makes
  // OVERLAY_PROTECT_SEC a real. Changing 3.0 to 3 would make the loader refuse a fraction for that
  // key. Reordering the persisted entries reorders the saved file.
  static const std::vector<KeyInfo> table = {
      {"RANGE_CAPTURE_WIDTH", 400, true, range(10, 10000)},
      {"RANGE_CAPTURE_HEIGHT", 300, true, range(10, 10000)},
      {"RANGE_MODE", S("medium"), true, text()},
      {"SMART_EXTEND_PX", 120, true, range(0, 5000)},
      {"RANGE_EXTEND_MODE", S("fixed"), true, text()},
      {"MOVE_THRESHOLD", 20, true, range(0, 10000)},
      {"OVERLAY_PROTECT_SEC", 3.0, true, range(0, 3600)},
      {"COOLDOWN", 0.2, true, range(0, 3600)},
      {"SPARSE_GAP_RATIO", 2.0, true, range(0, 1000)},
      {"BOX_SCAN_INTERVAL", 0.15, true, range(0, 1000)},
      {"PREPROCESS_SCALE", 2.0, true, range(0, 1000)},
      {"JUMP_THRESHOLD", 0.6, true, range(0, 1000)},
      {"SAFETY_FLOOR_RATIO", 1.2, true, range(0, 1000)},
      {"WORD_WIDTH_RATIO", 0.9, true, range(0, 1000)},
      {"CHAR_WIDTH_RATIO", 1.7, true, range(0, 1000)},
      {"UNIFORM_GAP_RATIO", 1.1, true, range(0, 1000)},
      {"UNIFORM_MIN_PX", 8, true, range(0, 10000)},
      {"LINE_GROUP_RATIO", 0.55, true, range(0, 1000)},
      {"AVG_WORD_LEN_MAX", 6.0, true, range(0, 1000)},
      {"LENGTH_RATIO_MAX", 1.0, true, range(0, 1000)},
      {"TWO_WORD_WIDTH_RATIO", 0.5, true, range(0, 1000)},
      {"SPACE_RATIO_MENU", 5.0, true, range(0, 1000)},
      {"SPACE_RATIO_LABEL", 0.5, true, range(0, 1000)},
      {"SPACE_RATIO_NORMAL", 0.5, true, range(0, 1000)},
      {"ENABLE_FUNCTION_WORDS", true, true, flag()},
      {"ENABLE_ELLIPSIS_CHECK", true, true, flag()},
      {"ENABLE_MENU_WORDS", true, true, flag()},
      {"TOOLTIP_FONT_SIZE", 10, true, range(1, 100)},
      {"TOOLTIP_FG", S("#E53935"), true, colour()},
      {"RESULT_POSITION", S("right"), true, text()},
      {"DISPLAY_MODE", S("transparent"), true, text()},
      {"MASK_BG_COLOR", S("black"), true, text()},
      {"RANGE_INTERACT_MODE", S("highlight"), true, text()},
      {"YOUDAO_DOMAIN", S("general"), true, text()},
      {"SHOW_STARTUP_TIP", true, true, flag()},
      {"TRANSLATION_PATHWAY", S("youdao"), true, text()},
      {"TRANSLATION_SERVICE", S("youdao"), true, text()},
      {"HOTKEY_TOGGLE", S("alt+1"), true, hotkey()},
      {"HOTKEY_SELECT", S("alt+2"), true, hotkey()},
      {"HOTKEY_RANGE_MARK", S("alt+3"), true, hotkey()},
      {"HOTKEY_SS_ANNOTATION", S("alt+b"), true, hotkey()},
      {"HOTKEY_SS_TRANSLATE", S("alt+f"), true, hotkey()},
      {"HOTKEY_SS_TOGGLE", S("alt+g"), true, hotkey()},
      {"HOTKEY_SS_RECOGNIZE", S("alt+d"), true, hotkey()},
      {"HOTKEY_SS_AUTO_RECT", S("alt+q"), true, hotkey()},
      {"HOTKEY_SS_AUTO_ELLIPSE", S("alt+w"), true, hotkey()},
      {"HOTKEY_SS_AUTO_NUM", S("alt+n"), true, hotkey()},
      {"HOTKEY_SS_RECOLOR", S("alt+c"), true, hotkey()},
      {"HOTKEY_SS_RECT", S("alt+r"), true, hotkey()},
      {"HOTKEY_SS_ELLIPSE", S("alt+e"), true, hotkey()},
      {"HOTKEY_SS_LINE", S("alt+l"), true, hotkey()},
      {"HOTKEY_SS_ARROW", S("alt+a"), true, hotkey()},
      {"HOTKEY_SS_PENCIL", S("alt+p"), true, hotkey()},
      {"HOTKEY_SS_MARKER", S("alt+m"), true, hotkey()},
      {"HOTKEY_SS_TEXT", S("alt+t"), true, hotkey()},
      {"HOTKEY_SS_SELECT", S("alt+s"), true, hotkey()},
      {"CLOSE_BUTTON_ACTION", S("minimize"), true, text()},
      {"AUTO_START", false, true, flag()},
      {"TRAY_NOTIFY_SHOWN", false, true, flag()},
      {"INDICATOR_MODE", S("spinner"), true, text()},
      {"SETTLE_TIME", 0.15, false, range(0, 60)},
      {"TOOLTIP_FONT", S("Microsoft YaHei"), false, text()},
      {"TRANSPARENT_BG", S("#010101"), false, colour()},
      {"YOUDAO_APP_KEY", S(""), false, text()},
      {"YOUDAO_APP_SECRET", S(""), false, text()},
      {"OCR_CACHE_SIZE", 200, false, range(0, 1000000)},
  };
  return table;
}

// The pointer leads into the static table, so it stays valid for the whole run; an unknown name
// gives null.
const KeyInfo* find_key(std::string_view name) {
  for (const auto& k : key_table())
    if (name == k.name) return &k;
  return nullptr;
}

// Shortest text that reads back to the same value, always with a point ("3.0", "0.55", "1.0e+20").
std::string format_real(double v) {
  char buf[64];
  // to_chars ignores the locale, so the decimal mark is a point even where the system uses a
  // comma, as JSON needs.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, ec == std::errc() ? end : buf);
  // The ".0" goes before an exponent if there is one, otherwise at the end: "1e+20" has its 'e' at
  // index 1 and becomes "1.0e+20", while "3" has none, so min picks the size and gives "3.0".
  if (s.find('.') == std::string::npos) s.insert(std::min(s.find('e'), s.size()), ".0");
  return s;
}

// JSON string with non-ASCII characters as they are; only the quote, backslash and control characters escaped.
std::string format_text(const std::string& s) {
  std::string out = "\"";
  // The loop variable is unsigned so that UTF-8 bytes of 0x80 and above do not turn negative where
  // char is signed, which would send them into the control character branch.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string format_value(const Config::Value& v) {
  struct Visitor {
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(double d) const { return format_real(d); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return format_text(s); }
  };
  return std::visit(Visitor{}, v);
}

// The file's member converted to the key's type; none when the member has another type.
std::optional<Config::Value> convert(const nlohmann::json& j, const Config::Value& like) {
  if (std::holds_alternative<int>(like)) {
    if (!j.is_number_integer()) return std::nullopt;
    // Non-negative numbers are compared as unsigned 64-bit values before the cast, so 4294967297
    // is refused instead of being cut down to 1. Negative ones take the signed path below.
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
      return Config::Value(static_cast<int>(u));
    }
    const auto i = j.get<std::int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
    return Config::Value(static_cast<int>(i));
  }
  // A real key also takes a whole number, so 3 in the file becomes 3.0. The reverse does not hold:
  // 20.0 is refused for an integer key.
  if (std::holds_alternative<double>(like)) {
    if (!j.is_number()) return std::nullopt;
    return Config::Value(j.get<double>());
  }
  if (std::holds_alternative<bool>(like)) {
    if (!j.is_boolean()) return std::nullopt;
    return Config::Value(j.get<bool>());
  }
  if (!j.is_string()) return std::nullopt;
  return Config::Value(j.get<std::string>());
}

// Compares the variant alternatives, not the values. An int offered for a real key counts as a
// different type here; only convert widens it.
bool same_type(const Config::Value& a, const Config::Value& b) { return a.index() == b.index(); }

// Counted in bytes, not characters, so a text in a multi-byte script reaches the limit with fewer
// characters. Exactly 1024 bytes still pass.
constexpr std::size_t kMaxTextBytes = 1024;

// The parts of a hotkey as the capture writes it: "shift", "ctrl", "alt" at most once each and in this order, then
// one key: a letter, a digit, an ASCII punctuation mark (as the key types it), "f1" to "f35", "space", "enter",
// "tab" or "backspace".
struct HotkeyParts {
  bool shift = false, ctrl = false, alt = false;
  std::string_view key;
  int function = 0;  // 1..35 for "f1".."f35"
};

std::optional<HotkeyParts> parse_hotkey(std::string_view s) {
  HotkeyParts parts;
  for (auto [prefix, flag] : {std::pair{std::string_view("shift+"), &parts.shift},
                              std::pair{std::string_view("ctrl+"), &parts.ctrl},
                              std::pair{std::string_view("alt+"), &parts.alt}})
    if (s.substr(0, prefix.size()) == prefix) {
      s.remove_prefix(prefix.size());
      *flag = true;
    }
  parts.key = s;
  if (s.size() == 1) {
    static constexpr std::string_view punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
    const char c = s[0];
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || punctuation.find(c) != std::string_view::npos) return parts;
    return std::nullopt;
  }
  if (s == "space" || s == "enter" || s == "tab" || s == "backspace") return parts;
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data() + std::min<size_t>(1, s.size()), s.data() + s.size(), n);
  if (s.size() >= 2 && s[0] == 'f' && s[1] != '0' && ec == std::errc() && end == s.data() + s.size() && n <= 35) {
    parts.function = n;
    return parts;
  }
  return std::nullopt;
}

bool is_global_hotkey_key(std::string_view name) {
  return name == "HOTKEY_TOGGLE" || name == "HOTKEY_SELECT" || name == "HOTKEY_RANGE_MARK";
}

// Whether a key press can ever produce the hotkey. The keyboard hook knows "f1" to "f12" and one modifier, Alt
// before Ctrl, and never Shift (Shift changes the typed character instead). A float binds only the key part with
// Alt, and knows no punctuation marks.
bool hotkey_can_fire(std::string_view name, const HotkeyParts& parts) {
  if (parts.function > 12) return false;
  if (!is_global_hotkey_key(name)) return parts.key.size() > 1 || std::isalnum(static_cast<unsigned char>(parts.key[0]));
  return !parts.shift && !(parts.ctrl && parts.alt);
}

// "#" with 3, 6, 9 or 12 hex digits; anything else must look like a colour name (letters, digits, blanks).
bool colour_form(std::string_view s, bool& is_name) {
  // An empty text counts as a name here and is then refused by the name test below.
  is_name = s.empty() || s[0] != '#';
  if (!is_name) {
    const auto digits = s.substr(1);
    // The lower bound matters because zero digits also divide by 3: "#" alone is refused,
    // "#E53935" with 6 digits passes, and 4 digits fail the division.
    return digits.size() % 3 == 0 && digits.size() >= 3 && digits.size() <= 12 &&
           digits.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  }
  const bool letters =
      s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ") == std::string_view::npos;
  return !s.empty() && s.size() <= 32 && letters && std::isalpha(static_cast<unsigned char>(s[0]));
}

// For console lines only: quotes are added but nothing is escaped, unlike the text written to the
// file.
std::string shown(const Config::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return "\"" + *s + "\"";
  return format_value(v);
}

// The value passed in is the built-in one named as the replacement, not the rejected one.
void report(std::string_view key, const Config::Value& used) {
  std::cout << "[设置] " << key << " 的值无效，使用内置值 " << shown(used) << std::endl;
}

// A hotkey of a valid form that no key press can produce is kept, as the user chose it, but said once.
void warn_if_never_fires(std::string_view name, const Config::Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  if (!text || find_key(name)->check.kind != Check::hotkey) return;
  if (const auto parts = parse_hotkey(*text); parts && !hotkey_can_fire(name, *parts))
    std::cout << "[设置] " << name << " 的热键 " << shown(value) << " 无法触发" << std::endl;
}

std::string system_error(int err) { return std::system_category().message(err); }

// A parser's message can quote a whole token of the file; keep the console line short.
std::string short_message(const std::string& m) {
  // Length and cut are in characters rather than bytes, so a multi-byte character is not split.
  return utf8::length(m) > 200 ? utf8::prefix(m, 200) + "…" : m;
}

// Where a save really writes: the end of a chain of symbolic links (which may not exist yet).
std::filesystem::path resolve_links(std::filesystem::path p) {
  std::error_code ec;
  // The hop limit ends a circle of links. A path that does not exist is not a link, so the loop
  // stops there and that path becomes the target.
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(p, ec); ++hops) {
    const auto target = std::filesystem::read_symlink(p, ec);
    if (ec) break;
    // A relative link target is relative to the folder holding the link, not to the working
    // directory.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  return p.lexically_normal();
}

std::filesystem::path with_suffix(const std::filesystem::path& p, const std::string& suffix) {
  return p.parent_path() / (p.filename().string() + suffix);
}

constexpr const char* kTempSuffix = ".tmp";
constexpr int kStaleSeconds = 60;

// Removes temporary files that killed saves left behind: plain files only, and only those older than a minute, as
// a younger one may be the save another running instance is writing right now.
void remove_stale_temporaries(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + kTempSuffix;
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  const time_t now = ::time(nullptr);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto path = it->path();
    if (path.filename().string().rfind(prefix, 0) != 0) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleSeconds)
      ::unlink(path.c_str());
  }
}

constexpr int kEarlierBadFiles = 3;

// The damaged file becomes "<name>.bad"; earlier ones move to ".bad.1", ".bad.2", ..., the oldest drops out.
bool keep_as_bad(const std::filesystem::path& target) {
  auto numbered = [&](int n) { return with_suffix(target, ".bad." + std::to_string(n)); };
  for (int n = kEarlierBadFiles - 1; n >= 1; --n) ::rename(numbered(n).c_str(), numbered(n + 1).c_str());
  const auto bad = with_suffix(target, ".bad");
  ::rename(bad.c_str(), numbered(1).c_str());
  return ::rename(target.c_str(), bad.c_str()) == 0;
}

// An exclusive lock on "<name>.lock" beside the settings file for the length of one save, so saves of two
// running instances never interleave. A holder that never lets go costs a few seconds, not the window.
class SaveLock {
 public:
  explicit SaveLock(const std::filesystem::path& target) : path_(with_suffix(target, ".lock")) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    for (int tries = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; ++tries) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || tries == kTries) {
        error_ = errno;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~SaveLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;
  int error() const { return error_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  static constexpr int kTries = 300;
  std::filesystem::path path_;
  int fd_ = -1;
  int error_ = 0;
};

// 0 when the file can be opened for reading now, else why not.
int open_error(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// 0 when the file may be replaced: its owner may write it and so may we.
int write_error(const std::filesystem::path& file, const struct stat& st) {
  if (!(st.st_mode & S_IWUSR)) return EACCES;
  return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The user's home: HOME when it names a folder by its full path, else the password database's entry, which a
// service or a cleared environment still has.
std::filesystem::path home_folder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return home;
  std::vector<char> buffer(1 << 16);
  passwd entry {};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

bool write_all(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    // A write may take only part of the data, so the next one resumes at done. An interrupted call
    // is retried; a result of 0 counts as failure, or the loop could spin without progress.
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Syncing the folder makes the rename itself durable, not just the file's contents. It is best
// effort: a folder that cannot be opened is skipped without failing the save.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A settings file holds one flat object; deeper nesting than this is damage, refused before the parser sees it.
constexpr size_t kMaxDepth = 32;

}  // namespace

Config::Config(std::filesystem::path user_file) : user_file_(std::move(user_file)) {
  for (const auto& k : key_table()) values_.emplace(k.name, k.builtin);
  stored_ = values_;
}

std::filesystem::path Config::default_user_file() {
  const auto home = home_folder();
  return home.empty() ? home : home / ".quorvantis_user_config.json";
}

const std::vector<std::string>& Config::persist_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const auto& k : key_table())
      if (k.persisted) out.emplace_back(k.name);
    return out;
  }();
  return keys;
}

std::optional<Config::Value> Config::builtin_value(std::string_view name) {
  const KeyInfo* k = find_key(name);
  if (!k) return std::nullopt;
  return k->builtin;
}

// Gives the value a reset should use, or none to leave the key alone, as for unknown names, keys
// not saved to the file and TRANSLATION_SERVICE. COOLDOWN resets to 0.1, which differs from its
// built-in 0.2.
std::optional<Config::Value> Config::restore_value(std::string_view name) {
  const KeyInfo* k = find_key(name);
  if (!k || !k->persisted || name == "TRANSLATION_SERVICE") return std::nullopt;
  if (name == "COOLDOWN") return Value(0.1);
  return k->builtin;
}

// Returns a copy made under the lock, so the caller's value is unaffected by later changes.
std::optional<Config::Value> Config::get_value(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool Config::set_value(std::string_view name, Value value) {
  std::unique_lock lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end() || !same_type(it->second, value)) return false;
  lock.unlock();
  const bool ok = valid(name, value);  // may ask the window system about a colour name
  if (!ok) {
    value = *builtin_value(name);
    report(name, value);
  }
  lock.lock();
  const bool changed = it->second != value;
  it->second = value;
  lock.unlock();
  if (changed) warn_if_never_fires(name, value);
  return ok;
}

// Until a check is installed, a colour name is accepted on its form alone.
void Config::set_colour_check(std::function<bool(const std::string&)> known_colour) {
  known_colour_ = std::move(known_colour);
}

bool Config::valid(std::string_view name, const Value& value) const {
  const Check& check = find_key(name)->check;
  switch (check.kind) {
    case Check::flag: return true;
    case Check::number: {
      const double v = std::holds_alternative<int>(value) ? std::get<int>(value) : std::get<double>(value);
      return v >= check.lo && v <= check.hi;  // false for NaN too
    }
    case Check::text: return std::get<std::string>(value).size() <= kMaxTextBytes;
    case Check::hotkey: return parse_hotkey(std::get<std::string>(value)).has_value();
    case Check::colour: {
      const auto& s = std::get<std::string>(value);
      bool is_name = false;
      return colour_form(s, is_name) && (!is_name || !known_colour_ || known_colour_(s));
    }
  }
  return false;
}

// The file's bytes, or none (with one console line unless the file is simply missing). Only a regular file is
// read, and only up to the size limit: a FIFO, a device or a folder in its place never blocks or floods the start.
std::optional<std::string> Config::read_user_file(const std::filesystem::path& file) {
  auto unreadable = [&](int err) {
    file_state_ = FileState::unreadable;
    std::cout << "[设置] 无法读取设置文件 " << file.string() << ": " << system_error(err) << "，使用内置值" << std::endl;
    return std::nullopt;
  };
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return unreadable(errno);
  }
  struct stat st {};
  std::string text;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int read_error = 0;
  if (regular) {
    char buf[65536];
    while (text.size() <= kMaxFileBytes) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) read_error = errno;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!regular) {
    std::cout << "[设置] 设置文件不是普通文件，使用内置值: " << file.string() << std::endl;
    return std::nullopt;
  }
  if (read_error != 0) return unreadable(read_error);
  if (text.size() > kMaxFileBytes) {
    file_state_ = FileState::damaged;
    std::cout << "[设置] 设置文件超过 " << kMaxFileBytes << " 字节，使用内置值；保存前将其保留为 "
              << with_suffix(resolve_links(file), ".bad").string() << std::endl;
    return std::nullopt;
  }
  return text;
}

bool Config::apply_file_text(const std::string& text) {
  std::string damage;
  nlohmann::json doc;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
    damage = "文件以字节顺序标记开头";
  } else if (!utf8::valid(text)) {
    damage = "不是有效的 UTF-8";
  } else if (json_nests_deeper_than(text, kMaxDepth)) {
    damage = "嵌套过深";
  } else {
    try {
      doc = nlohmann::json::parse(text);
      if (!doc.is_object()) damage = "顶层不是 JSON 对象";
    } catch (const nlohmann::json::exception& e) {
      damage = short_message(e.what());
    }
  }
  if (!damage.empty()) {
    file_state_ = FileState::damaged;
    std::cout << "[设置] 设置文件已损坏，使用内置值；保存前将其保留为 "
              << with_suffix(resolve_links(user_file_), ".bad").string()
              << ": " << damage << std::endl;
    return false;
  }
  for (const auto& name : persist_keys()) {
    auto member = doc.find(name);
    if (member == doc.end()) continue;
    const auto builtin = *builtin_value(name);
    if (auto v = convert(*member, builtin)) set_value(name, std::move(*v));
    else report(name, builtin);
  }
  for (auto key : {cfg::TRANSLATION_PATHWAY, cfg::TRANSLATION_SERVICE})
    if (get(key) == "mymemory") set(key, "youdao");
  return true;
}

bool Config::load_user_config() {
  if (!user_file_.empty()) remove_stale_temporaries(resolve_links(user_file_));
  const auto text = read_user_file(user_file_);
  const bool loaded = text && apply_file_text(*text);
  keep_as_stored();
  return loaded;
}

void Config::keep_as_stored() {
  std::lock_guard lock(mutex_);
  stored_ = values_;
}

void Config::restore_stored_values() {
  std::lock_guard lock(mutex_);
  for (const auto& name : persist_keys()) values_.find(name)->second = stored_.find(name)->second;
}

std::string Config::to_file_text() const {
  std::string out = "{\r\n";
  const auto& keys = persist_keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    // Every persisted key was put in the map by the constructor, so the lookup yields a value.
    // Lines end in CRLF, the last member has no comma, and no line break follows the closing
    // brace.
    out += "  " + format_text(keys[i]) + ": " + format_value(*get_value(keys[i]));
    out += i + 1 < keys.size() ? ",\r\n" : "\r\n";
  }
  return out + "}";
}

bool Config::save_user_config() {
  if (user_file_.empty()) return save_failed({}, "找不到用户主目录");
  // Written beside the real file under the save lock, synced, then renamed over it: a crash mid-save never leaves
  // a damaged or half-written file, another instance's save never mixes in, and a link keeps pointing at it.
  const auto target = resolve_links(user_file_);
  struct stat old {};
  bool exists = false;
  // A device, FIFO or folder in the file's place is never replaced, nor given a lock file beside it; looked at
  // again under the lock, which another instance's save may have held.
  auto regular_or_missing = [&] {
    exists = ::stat(target.c_str(), &old) == 0;
    return !exists || S_ISREG(old.st_mode);
  };
  if (!regular_or_missing()) return save_failed(target, "不是普通文件");
  const SaveLock lock(target);
  if (lock.error()) return save_failed(lock.path(), system_error(lock.error()));
  if (!regular_or_missing()) return save_failed(target, "不是普通文件");
  bool keep_old = file_state_ == FileState::damaged;
  if (exists && file_state_ == FileState::unreadable) {
    // Settings the program never saw are not overwritten; once readable, they are kept as ".bad".
    if (const int err = open_error(target))
      return save_failed(target, system_error(err) + "，无法读取的文件不会被覆盖");
    keep_old = true;
  }
  if (const int err = exists ? write_error(target, old) : 0)
    return save_failed(target, system_error(err));
  std::string tmp = with_suffix(target, std::string(kTempSuffix) + ".XXXXXX").string();
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return save_failed(tmp, system_error(errno));
  const mode_t mode = exists ? (old.st_mode & 0777) | S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR;
  const std::string text = to_file_text();
  const bool written = ::fchmod(fd, mode) == 0 && write_all(fd, text) && ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  auto fail = [&](const std::filesystem::path& where, const std::string& why) {
    ::unlink(tmp.c_str());
    return save_failed(where, why);
  };
  if (!written) return fail(tmp, system_error(err));
  if (keep_old && exists && !keep_as_bad(target)) return fail(with_suffix(target, ".bad"), system_error(errno));
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail(target, system_error(errno));
  sync_folder(target.parent_path());
  if (keep_old && file_state_ == FileState::unreadable)
    std::cout << "[设置] 之前无法读取的设置文件已保留为 " << with_suffix(target, ".bad").string() << std::endl;
  file_state_ = FileState::usable;
  save_failure_.clear();
  save_error_.clear();
  keep_as_stored();
  return true;
}

// One line per cause: the same failure again, save after save, is not repeated.
bool Config::save_failed(const std::filesystem::path& where, const std::string& why) {
  const std::string line = where.empty() ? why : where.string() + ": " + why;
  if (line != save_failure_) std::cout << "[设置] 保存设置失败: " << line << std::endl;
  save_failure_ = line;
  save_error_ = why;
  return false;
}

// Resets the persisted keys that have a restore value through the checked setter, then saves. If
// the save fails, its console line is printed and the values in memory stay reset.
bool Config::restore_defaults() {
  for (const auto& name : persist_keys())
    if (auto v = restore_value(name)) set_value(name, std::move(*v));
  save_user_config();
  return true;
}

}  // namespace qv
