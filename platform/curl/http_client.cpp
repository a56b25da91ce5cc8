#include "platform/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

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

// How often a waiting transfer looks at its cancel check.
constexpr int POLL_MS = 50;

// One sending of a request, as its connection's callbacks see it.
struct Sending {
  EasyHandlePool::Sockets* sockets;
  unsigned long opened_before = 0;  // the pair's count of opened sockets when the sending began
  int starts = 0;                   // requests libcurl was about to send
  bool stale = false;               // the kept connection was found closed before anything was sent
};

curl_socket_t open_socket(void* sockets, curlsocktype, curl_sockaddr* address) {
  const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd == CURL_SOCKET_BAD) return fd;
  auto& ledger = *static_cast<EasyHandlePool::Sockets*>(sockets);
  ledger.open.insert(fd);
  ++ledger.opened;
  return fd;
}

int close_socket(void* sockets, curl_socket_t fd) {
  static_cast<EasyHandlePool::Sockets*>(sockets)->open.erase(fd);
  return ::close(fd);
}

int local_port(curl_socket_t fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return -1;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

// An idle HTTP/1.1 connection has nothing to read: a close, a TLS close alert or stray bytes mean the server is
// done with it, though libcurl's own check takes a pending alert for a live connection.
bool closed_by_server(const EasyHandlePool::Sockets& sockets, int port) {
  for (const curl_socket_t fd : sockets.open) {
    if (local_port(fd) != port) continue;
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) != 0;
  }
  return false;
}

// Called just before a request goes out. libcurl sends it again on a new connection when a reused one dies before
// an answer, but the first sending may have reached the service already, and a signed request must not arrive
// twice: a second start is refused, and the call fails as the connection did. A kept connection the server has
// closed is refused before anything is sent, so the request can go on a fresh one.
int before_sending(void* sending, char*, char*, int, int local) {
  Sending& s = *static_cast<Sending*>(sending);
  if (++s.starts > 1) return CURL_PREREQFUNC_ABORT;
  if (s.sockets->opened == s.opened_before && closed_by_server(*s.sockets, local)) {
    s.stale = true;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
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

// A TLS failure in a few words, enough to tell a wrong CA bundle from a wrong address or a broken server.
std::string tls_reason(CURLcode code, long verify_result) {
  switch (verify_result) {
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED:  // what libcurl leaves after its own host name check failed
      break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
      return "unknown CA";
    case X509_V_ERR_CERT_HAS_EXPIRED:
      return "certificate expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return "certificate not yet valid";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return "host name mismatch";
    default:
      return "certificate refused";
  }
  // libcurl checks the host name itself, after the chain was verified.
  if (code == CURLE_PEER_FAILED_VERIFICATION) return "host name mismatch";
  if (code == CURLE_SSL_CACERT_BADFILE) return "CA bundle unreadable";
  return "handshake failed";
}

struct Outcome {
  CURLcode code = CURLE_OK;
  bool cancelled = false;
};

// Runs the transfer in its own multi handle, whose connection cache outlives it, and looks at the cancel check
// every POLL_MS while it waits.
Outcome run(CURL* curl, CURLM* multi, const CancelCheck* cancelled) {
  if (curl_multi_add_handle(multi, curl) != CURLM_OK) return {CURLE_FAILED_INIT};
  Outcome outcome{CURLE_FAILED_INIT};
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) break;
    int left = 0;
    const CURLMsg* message = curl_multi_info_read(multi, &left);
    if (message && message->msg == CURLMSG_DONE) {
      outcome.code = message->data.result;
      break;
    }
    if (running == 0) break;
    if (cancelled && *cancelled && (*cancelled)()) {
      outcome = {CURLE_ABORTED_BY_CALLBACK, true};
      break;
    }
    curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr);
  }
  // An unfinished transfer leaves its connection closed, never half-used for the next request.
  curl_multi_remove_handle(multi, curl);
  return outcome;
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

HttpResponse perform(const EasyHandlePool::Lease& handles, const Request& request, const std::string& ca_bundle,
                     bool system_bundle) {
  CURL* curl = handles.get();
  HttpResponse response;
  if (!is_https(request.url)) {
    response.error = HttpError::invalid;
    response.message = "only https addresses are allowed";
    return response;
  }
  char error_text[CURL_ERROR_SIZE] = {};
  HeaderList headers(nullptr, curl_slist_free_all);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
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
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &handles.sockets());
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, close_socket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &handles.sockets());
  Sending sending{&handles.sockets(), handles.sockets().opened};
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, before_sending);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &sending);
  if (request.body) {
    headers.reset(curl_slist_append(headers.release(), (std::string("Content-Type: ") + request.content_type).c_str()));
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
  }
  Outcome outcome = run(curl, handles.multi(), request.cancelled);
  if (sending.stale) {
    // Nothing was sent: the request goes once, on a connection of its own.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    sending = {&handles.sockets(), handles.sockets().opened};
    error_text[0] = '\0';
    outcome = run(curl, handles.multi(), request.cancelled);
  }
  const CURLcode code = outcome.code;
  if (code != CURLE_OK) {
    response.body.clear();
    if (sink.too_large || code == CURLE_FILESIZE_EXCEEDED) {
      response.error = HttpError::too_large;
      response.message = "answer larger than " + std::to_string(HttpClient::MAX_BODY_BYTES) + " bytes";
    } else if (sending.starts > 1 && !outcome.cancelled) {
      response.error = HttpError::connection;
      response.message = "connection lost after the request was sent; not sent again";
    } else {
      response.error = outcome.cancelled ? HttpError::cancelled : kind_of(code);
      response.message = outcome.cancelled ? "cancelled" : error_text[0] ? error_text : curl_easy_strerror(code);
    }
    if (response.error == HttpError::tls) {
      long verify_result = X509_V_OK;
      curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify_result);
      response.tls_reason = tls_reason(code, verify_result);
    }
    return response;
  }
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

std::string failure_kind(const HttpResponse& response) {
  std::string kind = http_error_name(response.error);
  if (!response.tls_reason.empty()) kind += ": " + response.tls_reason;
  return kind;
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
  return perform(curl, {url, &body, "application/x-www-form-urlencoded; charset=utf-8", timeout, &cancelled},
                 _ca_bundle, _system_bundle);
}

HttpResponse HttpClient::post_json(const std::string& url, const std::string& json, std::chrono::milliseconds timeout,
                                   const CancelCheck& cancelled) const {
  const auto curl = _handles->lend();
  if (!curl) return failed_handle();
  return perform(curl, {url, &json, "application/json", timeout, &cancelled}, _ca_bundle, _system_bundle);
}

HttpResponse HttpClient::get(const std::string& url, const HttpFields& query, std::chrono::milliseconds timeout,
                             const CancelCheck& cancelled) const {
  const auto curl = _handles->lend();
  if (!curl) return failed_handle();
  std::string full = url;
  if (!query.empty()) full += (full.find('?') == std::string::npos ? "?" : "&") + encode_fields(curl.get(), query);
  return perform(curl, {full, nullptr, nullptr, timeout, &cancelled}, _ca_bundle, _system_bundle);
}

}  // namespace qv
