#pragma once
// The line translation front every mode translates through: the local dictionary answers known English lines,
// the rest go along the configured pathway (TRANSLATION_PATHWAY, read at every call). Safe from any thread.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "translation/local_dictionary.h"
#include "translation/text_translator.h"

namespace qv {

class LineTranslator {
 public:
  // Loads local_dict.json from `resource_folder` when it is there.
  LineTranslator(std::shared_ptr<TextTranslator> translator, const std::filesystem::path& resource_folder);

  // One English line to Chinese; "" when nothing usable came back or the line is under 2 characters.
  std::string _translate_line_direct(const std::string& text) const;
  // One result per input, in order; "" for a line that was too short or not translated. Every pathway keeps to the
  // translator's batch deadline and stops waiting soon after `cancelled` turns true; a pathway that goes line by line
  // stops at the first failure that its next lines would meet too. `progress` (may be empty) hears the results once
  // the dictionary answered and after each group of lines the Youdao pathway sent.
  std::vector<std::string> _translate_line_batch(const std::vector<std::string>& texts,
                                                 const CancelCheck& cancelled = {},
                                                 const BatchProgress& progress = {}) const;
  // One Chinese line to English, without the dictionary.
  std::string _translate_zh2en_standalone(const std::string& text) const;

  const LocalDictionary& local_dictionary() const { return _local_dict; }

 private:
  std::string _pathway() const;
  LineResult _translate_on_pathway(const std::string& line, const WaitBudget& budget) const;
  // The lines at their positions, one after the other, within one batch budget.
  void _translate_line_by_line(const std::vector<std::string>& lines, const std::vector<size_t>& positions,
                               std::vector<std::string>& results, const CancelCheck& cancelled) const;

  std::shared_ptr<TextTranslator> _translator;
  LocalDictionary _local_dict;
};

}  // namespace qv
