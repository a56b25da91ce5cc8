/*
 * Loads an optional JSON file of English keys and Chinese values into two maps and answers lookups
 * from them. One map holds the keys as written, the other holds the lower-case keys under their
 * case-folded form. A lookup tries the exact line, then the folded line, then a word-by-word
 * assembly. After construction the maps are only read.
 */
#include "translation/local_dictionary.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/utf8.h"
#include "translation/bounded_json.h"
#include "translation/text_util.h"

namespace qv {
namespace {

constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;

bool starts_upper(const std::string& word) {
  const std::u32string cps = utf8::decode(word);
  return !cps.empty() && text::is_upper(cps.front());
}

}  // namespace

LocalDictionary::LocalDictionary(const std::filesystem::path& file) {
  // With an error code passed in, exists() does not throw, so a path that cannot be examined is
  // treated like an absent dictionary.
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return;
  try {
    if (std::filesystem::file_size(file) > MAX_FILE_BYTES) throw std::runtime_error("file larger than 16 MB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::stringstream bytes;
    bytes << in.rdbuf();
    const nlohmann::ordered_json entries = parse_bounded_json(bytes.str());
    if (!entries.is_object()) throw std::runtime_error("top level is not a JSON object");
    // Both maps are filled locally and moved into the members after the last entry, so a failure
    // halfway leaves the dictionary empty and not loaded.
    Map dict, folded;
    for (const auto& [key, value] : entries.items()) {
      if (!value.is_string()) continue;
      dict.emplace(key, value.get<std::string>());
      // Only keys written in lower case answer the lower-case tiers; they are found by their folded form.
      if (text::lower_case(key) == key) folded.emplace(text::fold_case(key), value.get<std::string>());
    }
    _local_dict = std::move(dict);
    _folded = std::move(folded);
    _local_dict_loaded = true;
    text::print_line("[截图翻译] 本地词库已加载: " + std::to_string(_local_dict.size()) + "条");
  } catch (const std::exception& e) {
    text::print_line(std::string("[截图翻译] 本地词库加载失败: ") + e.what());
  }
}

const std::string* LocalDictionary::_find(const std::string& key) const {
  const auto it = _local_dict.find(key);
  return it == _local_dict.end() ? nullptr : &it->second;
}

const std::string* LocalDictionary::_find_folded(const std::string& text) const {
  const auto it = _folded.find(text::fold_case(text));
  return it == _folded.end() ? nullptr : &it->second;
}

std::optional<std::string> LocalDictionary::lookup(std::string_view line) const {
  if (!_local_dict_loaded) return std::nullopt;
  const std::string whole(line);
  if (const std::string* hit = _find(whole)) return *hit;
  if (const std::string* hit = _find_folded(whole)) return *hit;
  const std::vector<std::string> words = text::split_words(line);
  if (words.size() < 2) return std::nullopt;
  // "Open File" with the entries open→打开 and file→文件 gives "打开文件", joined without a space. One
  // unknown or uncapitalised word rejects the whole line, so a half-translated text is not
  // returned.
  std::string joined;
  for (const std::string& word : words) {
    if (!starts_upper(word)) return std::nullopt;
    const std::string* hit = _find(word);
    if (!hit) hit = _find_folded(word);
    if (!hit) return std::nullopt;
    joined += *hit;
  }
  return joined;
}

}  // namespace qv
