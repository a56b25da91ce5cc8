#include "translation/proxy_client.h"

#include <chrono>

#include "translation/bounded_json.h"
#include "translation/crypto.h"
#include "translation/envelope.h"
#include "translation/service_error.h"
#include "translation/text_util.h"
#include "translation/youdao_answer.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

// Serialises the program's own request body; server values are never dumped.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// An absent member counts as ""; one of another type is a malformed answer.
std::string text_member(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end()) return {};
  if (!it->is_string()) throw ServiceError("FormatError", std::string(name) + " is not text");
  return it->get<std::string>();
}

long long unix_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

ProxyClient::ProxyClient(const Provisioning& provisioning, std::shared_ptr<const HttpClient> http)
    : _http(std::move(http)),
      _url(text::join_url(provisioning.proxy_url, PATH)),
      _machine_code(provisioning.proxy_client_id),
      _secret(get_comm_secret(provisioning)) {
  if (_url.empty()) _unconfigured_line = "ECS代理翻译异常: ConfigError: 未配置ECS代理地址";
  else if (_secret.empty()) _unconfigured_line = "ECS代理翻译异常: ConfigError: 未配置ECS通信密钥";
}

ProxyAnswer ProxyClient::translate(const std::string& q, const std::string& from_lang, const std::string& to_lang,
                                   const std::string& domain, std::chrono::milliseconds timeout,
                                   const CancelCheck& cancelled) const {
  if (!configured()) return {{}, _unconfigured_line};
  try {
    return _request(q, from_lang, to_lang, domain, timeout, cancelled);
  } catch (const ServiceError& e) {
    return {{}, "ECS代理翻译异常: " + e.kind() + ": " + e.what()};
  } catch (const std::exception& e) {
    return {{}, std::string("ECS代理翻译异常: FormatError: ") + e.what()};
  }
}

ProxyAnswer ProxyClient::_request(const std::string& q, const std::string& from_lang, const std::string& to_lang,
                                  const std::string& domain, std::chrono::milliseconds timeout,
                                  const CancelCheck& cancelled) const {
  const Json record = {{"q", q},
                       {"from", from_lang},
                       {"to", to_lang},
                       {"domain", domain},
                       {"mc", _machine_code},
                       {"ts", unix_seconds()},
                       {"nonce", make_request_nonce()}};
  const std::string data = encrypt_payload(record, _secret);
  const Json body = {{"data", data}, {"sig", make_signature(data, _secret)}, {"mc", _machine_code}};
  const HttpResponse r = _http->post_json(_url, dump(body), timeout, cancelled);
  if (!r.answered()) throw ServiceError(http_error_name(r.error), r.message);
  if (r.status != 200) return {{}, "ECS代理翻译失败: HTTP " + std::to_string(r.status)};
  return read_proxy_answer(r.body, _secret, q);
}

ProxyAnswer read_proxy_answer(std::string_view body, std::string_view secret, std::string_view source) {
  const Json answer = parse_json_object(body);
  const std::string answer_data = text_member(answer, "data");
  if (!crypto::equal_constant_time(make_signature(answer_data, secret), text_member(answer, "sig")))
    return {{}, "ECS响应签名无效"};
  const Json inner = decrypt_payload(answer_data, secret);
  const auto status = inner.find("status");
  // The record may hold the user's text: only its status and member names go to the log.
  if (status == inner.end() || *status != "ok") return {{}, "ECS代理翻译失败: " + record_outline(inner)};
  const auto youdao = inner.find("youdao_response");
  const YoudaoAnswer result = read_youdao_answer(youdao == inner.end() ? Json::object() : *youdao, source);
  if (result.has_code("0") && !result.translation.empty())
    return {result.translation, "ECS代理翻译成功: " + result.translation};
  return {{}, "ECS代理翻译有道返回错误: " + result.code};
}

HttpResponse ProxyClient::post_plain(const std::string& json_body) const {
  if (_url.empty()) {
    HttpResponse refused;
    refused.error = HttpError::invalid;
    refused.message = "no proxy address provisioned";
    return refused;
  }
  return _http->post_json(_url, json_body, TIMEOUT);
}

}  // namespace qv
