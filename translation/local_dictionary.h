#pragma once
// The optional local dictionary (local_dict.json in the resource folder): English lines and words with the
// Chinese text to show for them. Read once, then only looked up, from any thread.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class LocalDictionary {
 public:
  static constexpr const char* FILE_NAME = "local_dict.json";

  LocalDictionary() = default;
  // Reads `file` when it exists and prints how many entries it holds or why it could not be read.
  // Entries whose value is not text are skipped.
  explicit LocalDictionary(const std::filesystem::path& file);

  bool loaded() const { return _local_dict_loaded; }
  size_t size() const { return _local_dict.size(); }

  // A trimmed line: the line itself, then in lower case, then word by word when every word is capitalised.
  // Lower case is full Unicode case folding, so accented and full-width letters match as well.
  std::optional<std::string> lookup(std::string_view line) const;

 private:
  using Map = std::map<std::string, std::string, std::less<>>;
  const std::string* _find(const std::string& key) const;
  const std::string* _find_folded(const std::string& text) const;

  Map _local_dict;
  Map _folded;  // the keys written in lower case, by their case-folded form
  bool _local_dict_loaded = false;
};

}  // namespace qv
