#include "settings/config.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "common/utf8.h"

namespace qv {
namespace {

struct KeyInfo {
  const char* name;
  Config::Value builtin;
  bool persisted;
};

// Built-in values; the persisted keys appear here in their file order.
const std::vector<KeyInfo>& key_table() {
  using S = std::string;
  static const std::vector<KeyInfo> table = {
      {"RANGE_CAPTURE_WIDTH", 400, true},
      {"RANGE_CAPTURE_HEIGHT", 300, true},
      {"RANGE_MODE", S("medium"), true},
      {"SMART_EXTEND_PX", 120, true},
      {"RANGE_EXTEND_MODE", S("fixed"), true},
      {"MOVE_THRESHOLD", 20, true},
      {"OVERLAY_PROTECT_SEC", 3.0, true},
      {"COOLDOWN", 0.2, true},
      {"SPARSE_GAP_RATIO", 2.0, true},
      {"BOX_SCAN_INTERVAL", 0.15, true},
      {"PREPROCESS_SCALE", 2.0, true},
      {"JUMP_THRESHOLD", 0.6, true},
      {"SAFETY_FLOOR_RATIO", 1.2, true},
      {"WORD_WIDTH_RATIO", 0.9, true},
      {"CHAR_WIDTH_RATIO", 1.7, true},
      {"UNIFORM_GAP_RATIO", 1.1, true},
      {"UNIFORM_MIN_PX", 8, true},
      {"LINE_GROUP_RATIO", 0.55, true},
      {"AVG_WORD_LEN_MAX", 6.0, true},
      {"LENGTH_RATIO_MAX", 1.0, true},
      {"TWO_WORD_WIDTH_RATIO", 0.5, true},
      {"SPACE_RATIO_MENU", 5.0, true},
      {"SPACE_RATIO_LABEL", 0.5, true},
      {"SPACE_RATIO_NORMAL", 0.5, true},
      {"ENABLE_FUNCTION_WORDS", true, true},
      {"ENABLE_ELLIPSIS_CHECK", true, true},
      {"ENABLE_MENU_WORDS", true, true},
      {"TOOLTIP_FONT_SIZE", 10, true},
      {"TOOLTIP_FG", S("#E53935"), true},
      {"RESULT_POSITION", S("right"), true},
      {"DISPLAY_MODE", S("transparent"), true},
      {"MASK_BG_COLOR", S("black"), true},
      {"RANGE_INTERACT_MODE", S("highlight"), true},
      {"YOUDAO_DOMAIN", S("general"), true},
      {"SHOW_STARTUP_TIP", true, true},
      {"TRANSLATION_PATHWAY", S("youdao"), true},
      {"TRANSLATION_SERVICE", S("youdao"), true},
      {"HOTKEY_TOGGLE", S("alt+1"), true},
      {"HOTKEY_SELECT", S("alt+2"), true},
      {"HOTKEY_RANGE_MARK", S("alt+3"), true},
      {"HOTKEY_SS_ANNOTATION", S("alt+b"), true},
      {"HOTKEY_SS_TRANSLATE", S("alt+f"), true},
      {"HOTKEY_SS_TOGGLE", S("alt+g"), true},
      {"HOTKEY_SS_RECOGNIZE", S("alt+d"), true},
      {"HOTKEY_SS_AUTO_RECT", S("alt+q"), true},
      {"HOTKEY_SS_AUTO_ELLIPSE", S("alt+w"), true},
      {"HOTKEY_SS_AUTO_NUM", S("alt+n"), true},
      {"HOTKEY_SS_RECOLOR", S("alt+c"), true},
      {"HOTKEY_SS_RECT", S("alt+r"), true},
      {"HOTKEY_SS_ELLIPSE", S("alt+e"), true},
      {"HOTKEY_SS_LINE", S("alt+l"), true},
      {"HOTKEY_SS_ARROW", S("alt+a"), true},
      {"HOTKEY_SS_PENCIL", S("alt+p"), true},
      {"HOTKEY_SS_MARKER", S("alt+m"), true},
      {"HOTKEY_SS_TEXT", S("alt+t"), true},
      {"HOTKEY_SS_SELECT", S("alt+s"), true},
      {"CLOSE_BUTTON_ACTION", S("minimize"), true},
      {"AUTO_START", false, true},
      {"TRAY_NOTIFY_SHOWN", false, true},
      {"INDICATOR_MODE", S("spinner"), true},
      {"SETTLE_TIME", 0.15, false},
      {"TOOLTIP_FONT", S("Microsoft YaHei"), false},
      {"TRANSPARENT_BG", S("#010101"), false},
      {"YOUDAO_APP_KEY", S(""), false},
      {"YOUDAO_APP_SECRET", S(""), false},
      {"OCR_CACHE_SIZE", 200, false},
  };
  return table;
}

const KeyInfo* find_key(std::string_view name) {
  for (const auto& k : key_table())
    if (name == k.name) return &k;
  return nullptr;
}

// Shortest text that reads back to the same value, always with a point ("3.0", "0.55").
std::string format_real(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, ec == std::errc() ? end : buf);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// JSON string with non-ASCII characters as they are; only the quote, backslash and control characters escaped.
std::string format_text(const std::string& s) {
  std::string out = "\"";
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
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
      return Config::Value(static_cast<int>(u));
    }
    const auto i = j.get<std::int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
    return Config::Value(static_cast<int>(i));
  }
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

bool same_type(const Config::Value& a, const Config::Value& b) { return a.index() == b.index(); }

}  // namespace

Config::Config(std::filesystem::path user_file) : user_file_(std::move(user_file)) {
  for (const auto& k : key_table()) values_.emplace(k.name, k.builtin);
}

std::filesystem::path Config::default_user_file() {
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".quorvantis_user_config.json";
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

std::optional<Config::Value> Config::restore_value(std::string_view name) {
  const KeyInfo* k = find_key(name);
  if (!k || !k->persisted || name == "TRANSLATION_SERVICE") return std::nullopt;
  if (name == "COOLDOWN") return Value(0.1);
  return k->builtin;
}

std::optional<Config::Value> Config::get_value(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool Config::set_value(std::string_view name, Value value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end() || !same_type(it->second, value)) return false;
  it->second = std::move(value);
  return true;
}

bool Config::load_user_config() {
  std::ifstream in(user_file_, std::ios::binary);
  if (!in) return false;
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0 || !utf8::valid(text)) return false;
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return false;

  for (const auto& name : persist_keys()) {
    auto member = doc.find(name);
    if (member == doc.end()) continue;
    const auto current = get_value(name);
    if (auto v = convert(*member, *current)) set_value(name, std::move(*v));
  }
  for (auto key : {cfg::TRANSLATION_PATHWAY, cfg::TRANSLATION_SERVICE})
    if (get(key) == "mymemory") set(key, "youdao");
  return true;
}

std::string Config::to_file_text() const {
  std::string out = "{\r\n";
  const auto& keys = persist_keys();
  for (size_t i = 0; i < keys.size(); ++i) {
    out += "  " + format_text(keys[i]) + ": " + format_value(*get_value(keys[i]));
    out += i + 1 < keys.size() ? ",\r\n" : "\r\n";
  }
  return out + "}";
}

bool Config::save_user_config() {
  // Written beside the file and renamed over it, so a crash mid-save never leaves a damaged file.
  const std::string text = to_file_text();
  const auto tmp = user_file_.parent_path() / (user_file_.filename().string() + ".tmp");
  try {
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("cannot open " + tmp.string());
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.flush();
      if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, user_file_);
    return true;
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    std::cout << "[设置] 保存设置失败: " << e.what() << std::endl;
    return false;
  }
}

bool Config::restore_defaults() {
  for (const auto& name : persist_keys())
    if (auto v = restore_value(name)) set_value(name, std::move(*v));
  save_user_config();
  return true;
}

}  // namespace qv
