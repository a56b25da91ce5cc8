#pragma once
// Client of the translation proxy: one enveloped, signed JSON POST per call.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "settings/provisioning.h"
#include "platform/http_client.h"

namespace qv {

struct ProxyAnswer {
  std::string translation;  // "" on any failure
  std::string diag;         // the call's one diagnostic line
};

// Checks and opens the body of a 200 answer to a request for `source`. Throws ServiceError where the call's line is
// "ECS代理翻译异常".
ProxyAnswer read_proxy_answer(std::string_view body, std::string_view secret, std::string_view source);

class ProxyClient {
 public:
  static constexpr const char* PATH = "/api/translate";
  static constexpr std::chrono::milliseconds TIMEOUT{10000};

  ProxyClient(const Provisioning& provisioning, std::shared_ptr<const HttpClient> http);

  // False without a provisioned address or shared secret: then nothing is ever sent.
  bool configured() const { return _unconfigured_line.empty(); }
  // The one line that says what is missing; "" when configured.
  const std::string& unconfigured_line() const { return _unconfigured_line; }
  // Without configuration it sends nothing and reports unconfigured_line. `timeout` is TIMEOUT or what is left of
  // the caller's deadline; `cancelled` abandons the request.
  ProxyAnswer translate(const std::string& q, const std::string& from_lang, const std::string& to_lang,
                        const std::string& domain, std::chrono::milliseconds timeout = TIMEOUT,
                        const CancelCheck& cancelled = {}) const;
  // A plain JSON body without envelope to the same address, as the start-up self-test sends it.
  HttpResponse post_plain(const std::string& json_body) const;

 private:
  ProxyAnswer _request(const std::string& q, const std::string& from_lang, const std::string& to_lang,
                       const std::string& domain, std::chrono::milliseconds timeout,
                       const CancelCheck& cancelled) const;

  std::shared_ptr<const HttpClient> _http;
  std::string _url;
  std::string _machine_code;
  std::string _secret;
  std::string _unconfigured_line;
};

}  // namespace qv
