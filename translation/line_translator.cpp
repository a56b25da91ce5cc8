#include "translation/line_translator.h"

#include <functional>

#include "common/utf8.h"
#include "translation/text_util.h"

namespace qv {
namespace {

struct Outcome {
  LineResult result;  // the answer trimmed
  std::string error;  // set when the call raised
};

// Runs one client call; an error it raises counts as a failure of this line only.
Outcome call(const std::function<LineResult()>& fn) {
  try {
    LineResult r = fn();
    r.translation = text::trim(r.translation);
    return {std::move(r), {}};
  } catch (const std::exception& e) {
    return {{}, e.what()};
  }
}

Outcome call_text(const std::function<std::string()>& fn) {
  return call([&] { return LineResult{fn()}; });
}

// The answer, else one console line: `empty_line` (when given) for an empty answer, `error_line` for an error.
LineResult report(const Outcome& o, const std::string& empty_line, const std::string& error_line) {
  if (!o.error.empty()) {
    text::print_line(error_line + o.error);
  } else if (o.result.translation.empty() && !empty_line.empty()) {
    text::print_line(empty_line);
  }
  return o.result;
}

}  // namespace

LineTranslator::LineTranslator(std::shared_ptr<TextTranslator> translator, const std::filesystem::path& resource_folder)
    : _translator(std::move(translator)), _local_dict(resource_folder / LocalDictionary::FILE_NAME) {}

std::string LineTranslator::_pathway() const { return _translator->config.get(cfg::TRANSLATION_PATHWAY); }

std::string LineTranslator::_translate_line_direct(const std::string& text) const {
  const std::string line = text::trim(text);
  if (utf8::length(line) < 2) return {};
  if (auto hit = _local_dict.lookup(line)) return *hit;
  if (_pathway() == "mymemory") {
    return report(call_text([&] { return _translator->_translate_mymemory_en2zh(line); }),
                  "[翻译-直接] MyMemory未获有效翻译: " + text::first_chars(line, 50), "[翻译-直接] MyMemory错误: ")
        .translation;
  }
  return report(call_text([&] { return _translator->_translate_youdao(line); }),
                "[翻译-直接] 有道返回空: " + text::first_chars(line, 50), "[翻译-直接] 有道错误: ")
      .translation;
}

LineResult LineTranslator::_translate_on_pathway(const std::string& line, const WaitBudget& budget) const {
  const std::string head = text::first_chars(line, 50);
  if (_pathway() == "mymemory") {
    return report(call([&] { return _translator->_translate_mymemory_line(line, budget); }),
                  "[翻译-直接] MyMemory未获有效翻译: " + head, "[翻译-直接] MyMemory错误: ");
  }
  return report(call([&] { return _translator->_translate_youdao_line(line, budget); }), "[翻译-直接] 有道返回空: " + head,
                "[翻译-直接] 有道错误: ");
}

void LineTranslator::_translate_line_by_line(const std::vector<std::string>& lines, const std::vector<size_t>& positions,
                                             std::vector<std::string>& results, const CancelCheck& cancelled) const {
  const WaitBudget budget = _translator->batch_budget(cancelled);
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string left = "，其余" + std::to_string(lines.size() - k) + "行未译";
    if (budget.spent()) {
      text::print_line((budget.cancelled() ? "[翻译-批量] 逐行翻译中止: 已取消" : "[翻译-批量] 逐行翻译中止: 超时") + left);
      return;
    }
    const LineResult r = _translate_on_pathway(lines[k], budget);
    results[positions[k]] = r.translation;
    if (r.stop && k + 1 < lines.size() && !budget.spent()) {
      text::print_line("[翻译-批量] 逐行翻译中止: 服务失败，其余" + std::to_string(lines.size() - k - 1) + "行未译");
      return;
    }
  }
}

std::vector<std::string> LineTranslator::_translate_line_batch(const std::vector<std::string>& texts,
                                                               const CancelCheck& cancelled,
                                                               const BatchProgress& progress) const {
  std::vector<std::string> results(texts.size());
  std::vector<size_t> positions;
  std::vector<std::string> set_aside;
  size_t hits = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string line = text::trim(texts[i]);
    if (utf8::length(line) < 2) continue;
    if (auto hit = _local_dict.lookup(line)) {
      results[i] = *hit;
      ++hits;
    } else {
      positions.push_back(i);
      set_aside.push_back(std::move(line));
    }
  }
  if (hits > 0)
    text::print_line("[翻译-批量] 本地词库命中" + std::to_string(hits) + "/" + std::to_string(texts.size()) + "行");
  if (set_aside.empty()) return results;
  if (progress && hits > 0) progress(results);

  if (_pathway() == "youdao") {
    const auto place = [&](const std::vector<std::string>& answers) {
      for (size_t k = 0; k < positions.size() && k < answers.size(); ++k)
        results[positions[k]] = text::trim(answers[k]);
    };
    BatchProgress placed;
    if (progress) {
      placed = [&](const std::vector<std::string>& answers) {
        place(answers);
        progress(results);
      };
    }
    try {
      place(_translator->_translate_youdao_batch(set_aside, "en", "zh-CHS", cancelled, placed));
      return results;
    } catch (const std::exception& e) {
      text::print_line(std::string("[翻译-批量] 有道批量失败，回退逐行: ") + e.what());
    }
  }
  _translate_line_by_line(set_aside, positions, results, cancelled);
  return results;
}

std::string LineTranslator::_translate_zh2en_standalone(const std::string& text) const {
  const std::string line = text::trim(text);
  if (utf8::length(line) < 2) return {};
  if (_pathway() == "mymemory") {
    return report(call_text([&] { return _translator->_translate_mymemory_zh2en(line); }),
                  "[翻译-中译英] MyMemory未获有效翻译: " + text::first_chars(line, 50), "[翻译-中译英] MyMemory错误: ")
        .translation;
  }
  return report(call_text([&] { return _translator->_translate_youdao_zh2en(line); }), "", "[翻译-中译英] 有道错误: ")
      .translation;
}

}  // namespace qv
