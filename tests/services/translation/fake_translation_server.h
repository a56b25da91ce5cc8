#pragma once
// Loopback stand-ins for the three translation services, on one HTTPS server:
//   POST /api            the Youdao text API: checks the Content-Type, the form's field order and recomputes `sign`;
//   POST /api/translate  the proxy: checks the Content-Type, the body's field order and `sig`, opens the envelope
//                        and checks the record, answers in an envelope; a body without `data` is the self-test's
//                        plain request, answered in the clear. Its envelope code is its own (fake_envelope.h);
//   GET  /get            MyMemory.
// Each route answers from its script queue first (one entry per request), then with the default translation.
// A request that fails the checks gets an error answer and is recorded with its problem.
//
// Default translation: a line found in the table (as written, or in lower case) gives its entry. Otherwise, to
// Chinese: "译" followed by U+4E00 + c for every ASCII letter or digit c of the line; to English: the reverse
// (ideographs U+4E30..U+4E7A back to ASCII), or "text" when nothing is left. A Youdao or proxy text is
// translated line by line ("\n").
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "settings/provisioning.h"
#include "tls_test_server.h"

namespace qv {

// What the fake shares with the program under test; the defaults are test values only.
struct FakeSecrets {
  std::string app_key = "qv-test-app-key";
  std::string app_secret = "qv-test-app-secret";
  std::string client_id = "qv-test-client";
  std::string client_secret{};  // empty: the bootstrap key below is the shared secret
  std::string bootstrap_label = "qv-test-label";
  std::string bootstrap_salt{};
  std::string default_salt = "20240101";
};

struct ScriptedAnswer {
  int status = 200;
  std::optional<nlohmann::ordered_json> body{};    // sent as JSON text
  std::optional<std::string> raw{};                // sent as it stands
  std::optional<nlohmann::ordered_json> record{};  // proxy: answer record sealed in an envelope
  std::optional<std::string> sealed_raw{};         // proxy: answer plaintext, sealed as it stands
  size_t stream_bytes = 0;                         // a body this long, streamed without a declared length
  bool bad_sig = false;                            // proxy: one hex digit of the answer's signature changed
  int delay_ms = 0;                                // wait before answering

  static ScriptedAnswer from_json(const nlohmann::ordered_json& entry);
};

struct ReceivedRequest {
  std::string route;                          // "youdao", "proxy", "proxy-plain" or "mymemory"
  double at = 0;                              // steady seconds at arrival
  std::map<std::string, std::string> fields;  // form fields, query parameters or record members (as text)
  std::string problem;                        // why the request failed the checks; empty when it passed
};

class FakeTranslationServer {
 public:
  explicit FakeTranslationServer(const std::filesystem::path& dir, FakeSecrets secrets = {});
  ~FakeTranslationServer();

  void start();
  void stop();

  // Routes: "youdao", "proxy", "proxy-plain", "mymemory".
  void script(const std::string& route, ScriptedAnswer answer);
  // {"table": {"line": "翻译", ...}, "youdao": [answer, ...], "proxy": [...], "proxy-plain": [...],
  //  "mymemory": [...]}, each answer with the members of ScriptedAnswer.
  void load_script(const nlohmann::ordered_json& script);
  // Called on the server's threads after every request.
  void on_request(std::function<void(const ReceivedRequest&)> listener);

  std::vector<ReceivedRequest> requests(const std::string& route) const;
  size_t count(const std::string& route) const { return requests(route).size(); }

  std::string base_url() const { return _tls.base_url(); }
  int port() const { return _tls.port(); }
  const std::filesystem::path& ca_file() const { return _tls.ca_file(); }
  // The secret the proxy route signs and seals with, derived by the fake's own code.
  const std::string& shared_secret() const { return _proxy_secret; }
  // Provisioning that points the program at this server with the matching secrets and CA.
  Provisioning provisioning() const;

  std::string translate(const std::string& text, const std::string& to_lang) const;

 private:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  void _youdao(const httplib::Request& req, httplib::Response& res);
  void _proxy(const httplib::Request& req, httplib::Response& res);
  void _mymemory(const httplib::Request& req, httplib::Response& res);
  std::optional<ScriptedAnswer> _next(const std::string& route);
  void _record(ReceivedRequest request);
  void _delay(int ms);
  void _send(httplib::Response& res, const ScriptedAnswer& answer);
  std::string _proxy_problem(const httplib::Request& req, nlohmann::ordered_json& record) const;
  std::string _translate_line(const std::string& line, const std::string& to_lang) const;

  FakeSecrets _secrets;
  std::string _proxy_secret;
  TlsTestServer _tls;
  mutable std::mutex _mutex;
  std::condition_variable _stopping_cv;
  bool _stopping = false;
  std::map<std::string, std::deque<ScriptedAnswer>> _scripts;
  std::map<std::string, std::string> _table;
  std::vector<ReceivedRequest> _requests;
  std::function<void(const ReceivedRequest&)> _listener;
};

}  // namespace qv
