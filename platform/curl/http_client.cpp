/*
 * Sends GET and POST requests over https through libcurl and returns the status and body, or a
 * classified error. Each request method borrows a pooled handle for the length of the call and
 * passes a Request to perform(), which sets every option afresh because the pool clears them on
 * return. The call blocks until the transfer ends; meanwhile libcurl calls collect() for the body
 * and check_cancel() for cancellation. An HTTP status such as 404 is no transfer error here: it
 * comes back in the response's status.
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/curl/easy_handle_pool.h"

namespace qv {
namespace {

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Shared by all clients, so libcurl's process-wide set-up runs once however many are made.
std::once_flag global_init_once;

// Enough for the hover worker, the eager translations and a popup or two at once; more at the same time get
// handles of their own that are closed afterwards.
constexpr size_t KEPT_HANDLES = 8;

// Prefers the bundle libcurl was built to use; the fixed path serves builds that name none.
std::string system_bundle() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info && info->cainfo) return info->cainfo;
  return "/etc/ssl/certs/ca-certificates.crt";
}

// libcurl reports a refused write only as a general write error, so too_large records that the cap
// was the cause.
struct Sink {
  std::string* body;
  bool too_large = false;
};

// Called once per arriving piece. The size is checked before appending, so the body never exceeds
// the cap, even when the server declared no length; a body of exactly the cap passes.
size_t collect(char* data, size_t size, size_t count, void* out) {
  Sink& sink = *static_cast<Sink*>(out);
  const size_t n = size * count;
  if (sink.body->size() + n > HttpClient::MAX_BODY_BYTES) {
    sink.too_large = true;
    return 0;  // ends the transfer with a write error
  }
  sink.body->append(data, n);
  return n;
}

// A non-zero result makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which kind_of() turns into
// cancelled.
int check_cancel(void* check, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return (*static_cast<const CancelCheck*>(check))() ? 1 : 0;
}

// Codes not listed, such as a failed name lookup or a refused connection, count as connection. So
// would the write error from collect(), which is why perform() looks at the sink first.
HttpError kind_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return HttpError::tls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpError::invalid;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpError::too_large;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpError::cancelled;
    default:
      return HttpError::connection;
  }
}

// The scheme is matched in any letter case, and something must follow it: the bare eight
// characters are refused.
bool is_https(const std::string& url) { return url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0; }

// Percent-encodes names and values and joins them: q = "a b&c" and to = "zh" give
// "q=a%20b%26c&to=zh". An empty value keeps its '='.
std::string encode_fields(CURL* curl, const HttpFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    for (const std::string* part : {&name, &value}) {
      char* escaped = curl_easy_escape(curl, part->data(), static_cast<int>(part->size()));
      if (escaped) out += escaped;
      curl_free(escaped);
      if (part == &name) out += '=';
    }
  }
  return out;
}

// Borrows the body, the content type and the cancel check, so they must outlive perform(). A body
// needs a content_type as well.
struct Request {
  std::string url;
  const std::string* body = nullptr;  // none: GET
  const char* content_type = nullptr;
  std::chrono::milliseconds timeout{0};
  const CancelCheck* cancelled = nullptr;
};

HttpResponse perform(CURL* curl, const Request& request, const std::string& ca_bundle, bool system_bundle) {
  HttpResponse response;
  if (!is_https(request.url)) {
    response.error = HttpError::invalid;
    response.message = "only https addresses are allowed";
    return response;
  }
  // libcurl keeps pointers to this buffer, the header list and the sink, so the handle must be
  // reset before anyone else uses it; the lease's end does that.
  char error_text[CURL_ERROR_SIZE] = {};
  HeaderList headers(nullptr, curl_slist_free_all);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // A redirect is returned with its 3xx status, so the request's data is not sent on to another
  // address.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Zero would mean no limit at all to libcurl.
  const long timeout_ms = std::max<long>(1, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CAINFO, ca_bundle.c_str());
  // A named bundle is the only trust: the system's certificate folder must not widen it.
  if (!system_bundle) curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "QuorvantisTranslate/3.7.0");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  Sink sink{&response.body};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  // A declared length above the cap is refused before any of the body is read.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(HttpClient::MAX_BODY_BYTES));
  // Tests both the pointer and the function in it, as calling an empty one would throw. The
  // callback stays silent unless NOPROGRESS is switched off.
  if (request.cancelled && *request.cancelled) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_cancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, request.cancelled);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  if (request.body) {
    // Appending to a list returns the same head, so ownership is released first; otherwise reset()
    // would free the list just extended.
    headers.reset(curl_slist_append(headers.release(), (std::string("Content-Type: ") + request.content_type).c_str()));
    // A header without a value removes it: libcurl would otherwise hold back larger bodies while
    // waiting for the server's 100 answer.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The body is not copied and must live until the transfer ends; its explicit size lets it
    // contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }
  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    // A declared length above the cap and a body that grows past it end in the same error and
    // message.
    response.error = sink.too_large ? HttpError::too_large : kind_of(code);
    response.message = response.error == HttpError::too_large
                           ? "answer larger than " + std::to_string(HttpClient::MAX_BODY_BYTES) + " bytes"
                           : error_text[0] ? error_text : curl_easy_strerror(code);
    // Drops a partly received body, so a failed request never hands on a truncated answer.
    response.body.clear();
    return response;
  }
  // libcurl writes a long through this pointer, so status must stay a long.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

HttpResponse failed_handle() {
  HttpResponse response;
  response.error = HttpError::connection;
  response.message = "cannot create a transfer handle";
  return response;
}

}  // namespace

// With no default case, a compiler can warn when a new enumerator lacks a name.
const char* http_error_name(HttpError error) {
  switch (error) {
    case HttpError::none:
      return "None";
    case HttpError::tls:
      return "SSLError";
    case HttpError::timeout:
      return "Timeout";
    case HttpError::connection:
      return "ConnectionError";
    case HttpError::invalid:
      return "InvalidURL";
    case HttpError::too_large:
      return "ResponseTooLarge";
    case HttpError::cancelled:
      return "Cancelled";
  }
  return "Error";
}

// An empty path selects the system's bundle. The flag is taken before the path is filled in, and
// it reads _ca_bundle, which must therefore be declared first in the class.
HttpClient::HttpClient(std::string ca_bundle) : _ca_bundle(std::move(ca_bundle)), _system_bundle(_ca_bundle.empty()) {
  std::call_once(global_init_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (_system_bundle) _ca_bundle = system_bundle();
  _handles = std::make_unique<EasyHandlePool>(KEPT_HANDLES);
}

// Defined here because destroying the pool needs its complete type.
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::post_form(const std::string& url, const HttpFields& fields, std::chrono::milliseconds timeout,
                                   const CancelCheck& cancelled) const {
  const auto curl = _handles->lend();
  if (!curl) return failed_handle();
  const std::string body = encode_fields(curl.get(), fields);
  return perform(curl.get(), {url, &body, "application/x-www-form-urlencoded; charset=utf-8", timeout, &cancelled},
                 _ca_bundle, _system_bundle);
}

HttpResponse HttpClient::post_json(const std::string& url, const std::string& json, std::chrono::milliseconds timeout,
                                   const CancelCheck& cancelled) const {
  const auto curl = _handles->lend();
  if (!curl) return failed_handle();
  return perform(curl.get(), {url, &json, "application/json", timeout, &cancelled}, _ca_bundle, _system_bundle);
}

HttpResponse HttpClient::get(const std::string& url, const HttpFields& query, std::chrono::milliseconds timeout,
                             const CancelCheck& cancelled) const {
  const auto curl = _handles->lend();
  if (!curl) return failed_handle();
  std::string full = url;
  // Extends a query already in the address: "/x?a=1" with b = 2 becomes "/x?a=1&b=2", while "/x"
  // becomes "/x?b=2".
  if (!query.empty()) full += (full.find('?') == std::string::npos ? "?" : "&") + encode_fields(curl.get(), query);
  return perform(curl.get(), {full, nullptr, nullptr, timeout, &cancelled}, _ca_bundle, _system_bundle);
}

}  // namespace qv
