#pragma once
// Reading a Youdao answer object, whether it came straight from the API or inside a proxy envelope.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace qv {

struct YoudaoAnswer {
  std::string code;           // errorCode as text, or its type when it is neither text nor a number ("" when missing)
  bool code_is_text = false;  // a number 0 is not the text "0"
  std::string translation;    // first entry of `translation`, bounded against the source; "" when there is none
  bool has_translation = false;  // `translation` is a list whose first entry is text, maybe empty
  bool has_code(std::string_view text) const { return code_is_text && code == text; }
};

// `source`: the text that was sent, which bounds the translation's length.
YoudaoAnswer read_youdao_answer(const nlohmann::ordered_json& answer, std::string_view source);
// Parses a body that must hold one shallow JSON object; throws ServiceError("JSONDecodeError") otherwise.
nlohmann::ordered_json parse_json_object(std::string_view body);

}  // namespace qv
