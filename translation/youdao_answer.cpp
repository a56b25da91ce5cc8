#include "translation/youdao_answer.h"

#include "translation/bounded_json.h"
#include "translation/service_error.h"
#include "translation/text_util.h"

namespace qv {

YoudaoAnswer read_youdao_answer(const nlohmann::ordered_json& answer, std::string_view source) {
  YoudaoAnswer out;
  if (!answer.is_object()) return out;
  if (const auto code = answer.find("errorCode"); code != answer.end()) {
    out.code_is_text = code->is_string();
    out.code = value_label(*code);
  }
  const auto list = answer.find("translation");
  out.has_translation = list != answer.end() && list->is_array() && !list->empty() && list->front().is_string();
  if (out.has_translation) out.translation = text::bound_translation(list->front().get_ref<const std::string&>(), source);
  return out;
}

nlohmann::ordered_json parse_json_object(std::string_view body) {
  const nlohmann::ordered_json value = parse_bounded_json(body);
  if (!value.is_object()) throw ServiceError("JSONDecodeError", "answer is not a JSON object");
  return value;
}

}  // namespace qv
