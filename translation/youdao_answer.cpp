#include "translation/youdao_answer.h"

#include "translation/service_error.h"

namespace qv {

YoudaoAnswer read_youdao_answer(const nlohmann::ordered_json& answer) {
  YoudaoAnswer out;
  if (!answer.is_object()) return out;
  if (const auto code = answer.find("errorCode"); code != answer.end()) {
    out.code_is_text = code->is_string();
    out.code = out.code_is_text ? code->get<std::string>()
                                : code->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  const auto list = answer.find("translation");
  if (list != answer.end() && list->is_array() && !list->empty() && list->front().is_string())
    out.translation = list->front().get<std::string>();
  return out;
}

nlohmann::ordered_json parse_json_object(std::string_view body) {
  nlohmann::ordered_json value;
  try {
    value = nlohmann::ordered_json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    throw ServiceError("JSONDecodeError", e.what());
  }
  if (!value.is_object()) throw ServiceError("JSONDecodeError", "answer is not a JSON object");
  return value;
}

}  // namespace qv
