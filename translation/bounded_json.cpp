/*
 * Nesting depth is checked on the raw text before the JSON library builds anything, and depth and
 * syntax errors both leave as a ServiceError of the same kind. The label functions cut strings and
 * member names short, so a message built from a received record stays small.
 */
#include "translation/bounded_json.h"

#include "common/utf8.h"
#include "translation/service_error.h"

namespace qv {
namespace {

constexpr size_t LABEL_CHARS = 32;
constexpr size_t OUTLINE_KEYS = 16;

}  // namespace

nlohmann::ordered_json parse_bounded_json(std::string_view text) {
  // The parser itself would accept any depth, and serialising or walking such a value recurses once per level.
  if (json_nests_deeper_than(text, MAX_JSON_DEPTH))
    throw ServiceError("JSONDecodeError", "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
  try {
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw ServiceError("JSONDecodeError", e.what());
  }
}

std::string value_label(const nlohmann::ordered_json& value) {
  if (value.is_string()) return utf8::prefix(value.get_ref<const std::string&>(), LABEL_CHARS);
  if (value.is_number()) return value.dump();
  return value.type_name();
}

std::string record_outline(const nlohmann::ordered_json& record) {
  const auto status = record.find("status");
  std::string out = "status=" + (status == record.end() ? std::string("missing") : value_label(*status)) + " keys=";
  size_t shown = 0;
  for (const auto& [key, value] : record.items()) {
    // A seventeenth member ends the list: sixteen names are written, then ",...". A record with
    // exactly sixteen gets no ellipsis.
    if (shown == OUTLINE_KEYS) {
      out += ",...";
      break;
    }
    out += (shown++ ? "," : "") + utf8::prefix(key, LABEL_CHARS);
  }
  return out;
}

}  // namespace qv
