#include "translation/local_dictionary.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/utf8.h"
#include "translation/text_util.h"

namespace qv {

LocalDictionary::LocalDictionary(const std::filesystem::path& file) {
  std::error_code missing;
  if (!std::filesystem::exists(file, missing)) return;
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string());
    std::stringstream bytes;
    bytes << in.rdbuf();
    const nlohmann::json entries = nlohmann::json::parse(bytes.str());
    if (!entries.is_object()) throw std::runtime_error("top level is not a JSON object");
    std::map<std::string, std::string, std::less<>> dict;
    for (const auto& [key, value] : entries.items())
      if (value.is_string()) dict.emplace(key, value.get<std::string>());
    _local_dict = std::move(dict);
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

std::optional<std::string> LocalDictionary::lookup(std::string_view line) const {
  if (!_local_dict_loaded) return std::nullopt;
  const std::string whole(line);
  if (const std::string* hit = _find(whole)) return *hit;
  if (const std::string* hit = _find(utf8::ascii_lower(whole))) return *hit;
  const std::vector<std::string> words = text::split_words(line);
  if (words.size() < 2) return std::nullopt;
  std::string joined;
  for (const std::string& word : words) {
    if (word[0] < 'A' || word[0] > 'Z') return std::nullopt;
    const std::string* hit = _find(word);
    if (!hit) hit = _find(utf8::ascii_lower(word));
    if (!hit) return std::nullopt;
    joined += *hit;
  }
  return joined;
}

}  // namespace qv
