#include "translation/mymemory_client.h"

#include "translation/bounded_json.h"
#include "translation/service_error.h"
#include "translation/text_util.h"
#include "translation/youdao_answer.h"

namespace qv {
namespace {

constexpr std::string_view QUOTA_WARNING = "MYMEMORY WARNING";

// responseStatus comes as a number or as text, depending on the answer.
bool status_is_200(const nlohmann::ordered_json& status) {
  return (status.is_number_integer() && status.get<long>() == 200) || (status.is_string() && status == "200");
}

}  // namespace

std::string read_mymemory_answer(std::string_view body, std::string_view source) {
  const nlohmann::ordered_json answer = parse_json_object(body);
  const auto status = answer.find("responseStatus");
  if (status == answer.end() || !status_is_200(*status))
    throw ServiceError("StatusError",
                       "responseStatus=" + (status == answer.end() ? std::string("missing") : value_label(*status)));
  const auto data = answer.find("responseData");
  if (data == answer.end() || !data->is_object() || !data->contains("translatedText") ||
      !(*data)["translatedText"].is_string())
    throw ServiceError("FormatError", "no translatedText in the answer");
  const std::string& text = (*data)["translatedText"].get_ref<const std::string&>();
  if (text.starts_with(QUOTA_WARNING)) throw ServiceError("QuotaError", "daily quota used up");
  return text::bound_translation(text, source);
}

MyMemoryClient::MyMemoryClient(std::shared_ptr<const HttpClient> http, const std::string& base_url, std::string source,
                               std::string target)
    : _http(std::move(http)), _url(text::join_url(base_url, PATH)), _langpair(source + "|" + target) {}

MyMemoryResult MyMemoryClient::translate(const std::string& text, std::chrono::milliseconds timeout,
                                         const CancelCheck& cancelled) const {
  try {
    if (_url.empty()) throw ServiceError("ConfigError", "no MyMemory address");
    const HttpResponse r = _http->get(_url, {{"q", text}, {"langpair", _langpair}}, timeout, cancelled);
    if (!r.answered()) throw ServiceError(http_error_name(r.error), r.message);
    if (r.status != 200) throw ServiceError("HTTPError", "HTTP " + std::to_string(r.status));
    return {read_mymemory_answer(r.body, text), {}};
  } catch (const ServiceError& e) {
    return {{}, e.kind() + ": " + e.what()};
  } catch (const std::exception& e) {
    return {{}, std::string("FormatError: ") + e.what()};
  }
}

}  // namespace qv
