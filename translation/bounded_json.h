#pragma once
// JSON from outside the program (service answers, envelope records, the local dictionary) is parsed only when its
// nesting is shallow, and a server value is put into a message only as a short label, never serialised whole.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/json_depth.h"

namespace qv {

constexpr size_t MAX_JSON_DEPTH = 64;

// Parses any JSON value nested at most MAX_JSON_DEPTH deep; throws ServiceError("JSONDecodeError") otherwise.
nlohmann::ordered_json parse_bounded_json(std::string_view text);
// A value fit for a one-line message: a string (its first 32 characters) or a number as written, otherwise the
// name of its type ("array", "object", "null", "boolean").
std::string value_label(const nlohmann::ordered_json& value);
// "status=<label> keys=<member names>" of a record, without the members' values.
std::string record_outline(const nlohmann::ordered_json& record);

}  // namespace qv
