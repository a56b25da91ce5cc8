#pragma once
// HTTPS requests for the translation services. Certificates and host names are always verified against one CA
// bundle, only https addresses are accepted and redirects are never followed. An answer body is kept only up to
// MAX_BODY_BYTES: a larger one ends the transfer as it arrives. One client may be used from many threads at once;
// it keeps the connections it opened for its later requests, so these skip the connect and the TLS handshake.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class EasyHandlePool;

enum class HttpError { none, tls, timeout, connection, invalid, too_large, cancelled };

// Asked while a transfer waits; returning true abandons it within a tenth of a second.
using CancelCheck = std::function<bool()>;

// The name of a failure kind as it appears in diagnostic lines ("SSLError", "Timeout", ...).
const char* http_error_name(HttpError error);

struct HttpResponse {
  long status = 0;  // HTTP status; 0 when no answer came
  std::string body;
  HttpError error = HttpError::none;
  std::string message;  // what went wrong, when error is not none
  std::string tls_reason;  // for a TLS failure, why in a few words ("unknown CA", "host name mismatch", ...)
  bool answered() const { return error == HttpError::none; }
};

// The failure's kind name, with the TLS reason where there is one ("SSLError: unknown CA").
std::string failure_kind(const HttpResponse& response);

using HttpFields = std::vector<std::pair<std::string, std::string>>;

class HttpClient {
 public:
  // `ca_bundle`: a PEM file of trusted certificates; empty means the system's bundle.
  explicit HttpClient(std::string ca_bundle = {});
  virtual ~HttpClient();

  static constexpr size_t MAX_BODY_BYTES = 1u << 20;

  // The bundle certificates are verified against (the system's when none was named).
  const std::string& ca_bundle() const { return _ca_bundle; }

  virtual HttpResponse post_form(const std::string& url, const HttpFields& fields, std::chrono::milliseconds timeout,
                                 const CancelCheck& cancelled = {}) const;
  virtual HttpResponse post_json(const std::string& url, const std::string& json, std::chrono::milliseconds timeout,
                                 const CancelCheck& cancelled = {}) const;
  virtual HttpResponse get(const std::string& url, const HttpFields& query, std::chrono::milliseconds timeout,
                           const CancelCheck& cancelled = {}) const;

 private:
  std::string _ca_bundle;
  bool _system_bundle;
  std::unique_ptr<EasyHandlePool> _handles;
};

}  // namespace qv
