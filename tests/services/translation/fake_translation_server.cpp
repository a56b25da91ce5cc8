/*
 * Answers translation requests over HTTPS the way three services would, so that a client can be
 * tested against strict checks. A handler first examines the request, then records it with any
 * problem found, and only then answers: an error for a bad request, else the next scripted answer,
 * else the default translation. Handlers run on the server's threads, so scripts, table, recorded
 * requests and listener share one mutex, which is released before the listener is called or an
 * answer is written. The secrets are set at construction and only read afterwards.
 */
#include "fake_translation_server.h"

#include <openssl/sha.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

#include "common/clock.h"
#include "common/utf8.h"
#include "fake_envelope.h"
#include "translation/crypto.h"

namespace qv {
namespace {

using Json = nlohmann::ordered_json;

long long unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// An empty string passes too, so callers check the length as well.
bool is_lower_hex(const std::string& s) { return s.find_first_not_of("0123456789abcdef") == std::string::npos; }

bool is_uuid4(const std::string& s) {
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-' || s[14] != '4') return false;
  std::string digits = s;
  std::erase(digits, '-');
  // The count catches a dash outside the four fixed places: it would be erased too and leave fewer
  // than 32 digits.
  return digits.size() == 32 && is_lower_hex(digits);
}

// Written apart from the client's code so that a fault there cannot hide itself here.
std::string expected_sign(const FakeSecrets& s, const std::string& q, const std::string& salt,
                          const std::string& curtime) {
  // The length that matters is in code points, not bytes: 20 Chinese characters take 60 bytes in
  // UTF-8 but are still signed whole.
  const std::u32string cps = utf8::decode(q);
  // A text of 25 code points is signed as its first 10, then "25", then its last 10. At 20 or
  // fewer the text goes in as it is.
  const std::string input = cps.size() <= 20 ? q
                                             : utf8::encode(cps.substr(0, 10)) + std::to_string(cps.size()) +
                                                   utf8::encode(cps.substr(cps.size() - 10));
  const std::string all = s.app_key + input + salt + curtime + s.app_secret;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(all.data()), all.size(), digest);
  return crypto::hex(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

// An explicit client secret wins; otherwise the key is derived from the label and a salt. Without
// a label, or without either salt, the result is empty.
std::string secret_of(const FakeSecrets& s) {
  if (!s.client_secret.empty()) return s.client_secret;
  if (s.bootstrap_label.empty() || (s.bootstrap_salt.empty() && s.default_salt.empty())) return {};
  return fake::bootstrap_key(s.bootstrap_label, s.client_id, s.bootstrap_salt, s.default_salt);
}

// The names of an urlencoded body, in the order they were sent.
std::vector<std::string> form_names(const std::string& body) {
  std::vector<std::string> names;
  // `<=` lets the loop see a last, empty piece: "a=1&" gives "a" and "", and an empty body gives
  // one empty name. After the last piece `start` is one past the size, which ends the loop.
  for (size_t start = 0; start <= body.size();) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    names.push_back(pair.substr(0, pair.find('=')));
    start = end + 1;
  }
  return names;
}

// Gives the first problem found, or an empty string when the request passes. The signature comes
// last, so a more exact reason is reported before "sign mismatch".
std::string youdao_problem(const FakeSecrets& s, const httplib::Request& req) {
  if (!req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
    return "Content-Type is " + req.get_header_value("Content-Type");
  static const std::vector<std::string> order = {"q", "from", "to", "appKey", "salt", "sign", "signType", "curtime"};
  const std::vector<std::string> names = form_names(req.body);
  // Only the first eight names are compared, so further fields may follow them. The size test
  // comes first because std::equal reads eight names without checking the end.
  if (names.size() < order.size() || !std::equal(order.begin(), order.end(), names.begin()))
    return "form fields out of order";
  if (req.get_param_value("appKey") != s.app_key) return "wrong appKey";
  if (req.get_param_value("signType") != "v3") return "signType is not v3";
  if (!is_uuid4(req.get_param_value("salt"))) return "salt is not a version-4 UUID";
  const std::string curtime = req.get_param_value("curtime");
  // The window is five minutes either way: with the clock at 10000, values from 9700 to 10300
  // pass.
  if (curtime.empty() || curtime.find_first_not_of("0123456789") != std::string::npos ||
      std::llabs(std::stoll(curtime) - unix_now()) > 300)
    return "curtime is not the current time";
  if (req.get_param_value("sign") != expected_sign(s, req.get_param_value("q"), req.get_param_value("salt"), curtime))
    return "sign mismatch";
  return {};
}

// The record must carry exactly these members, in this order, with these types.
std::string record_problem(const FakeSecrets& s, const Json& record, const Json& body) {
  static const char* const keys[] = {"q", "from", "to", "domain", "mc", "ts", "nonce"};
  // With the count settled first, keys[i++] below cannot run past the array.
  if (record.size() != std::size(keys)) return "record has " + std::to_string(record.size()) + " members";
  size_t i = 0;
  // ordered_json keeps members in the order they were parsed, so this walk sees the order in which
  // the client wrote them.
  for (const auto& [key, value] : record.items()) {
    if (key != keys[i++]) return "record member out of order: " + key;
    if (key == "ts" ? !value.is_number_integer() : !value.is_string()) return "record member of wrong type: " + key;
  }
  // The id stands both inside the sealed record and in the open body, and both must match. The
  // lookups from here on rely on the loop above having proved that each member is there and has
  // its type; a const operator[] must not be given a missing key.
  if (record["mc"] != s.client_id || body.value("mc", Json()) != s.client_id) return "mc is not the client id";
  if (std::llabs(record["ts"].get<long long>() - unix_now()) > 300) return "ts is not the current time";
  const std::string nonce = record["nonce"];
  if (nonce.size() != 16 || !is_lower_hex(nonce)) return "nonce is not 16 hex digits";
  return {};
}

// Strings are stored without JSON quotes and other values as their JSON text, so a `ts` of
// 1700000000 becomes "1700000000".
std::map<std::string, std::string> as_text(const Json& object) {
  std::map<std::string, std::string> out;
  for (const auto& [key, value] : object.items())
    out[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return out;
}

std::map<std::string, std::string> params_of(const httplib::Request& req) {
  std::map<std::string, std::string> out;
  // A name that was sent more than once keeps only the last value visited.
  for (const auto& [key, value] : req.params) out[key] = value;
  return out;
}

}  // namespace

// The optional members are set only when the entry has them, because _send chooses the kind of
// answer by which of them are set. Members left out otherwise keep the defaults of the struct.
ScriptedAnswer ScriptedAnswer::from_json(const Json& entry) {
  ScriptedAnswer a;
  a.status = entry.value("status", 200);
  if (entry.contains("body")) a.body = entry["body"];
  if (entry.contains("raw")) a.raw = entry["raw"].get<std::string>();
  if (entry.contains("record")) a.record = entry["record"];
  if (entry.contains("sealed_raw")) a.sealed_raw = entry["sealed_raw"].get<std::string>();
  a.stream_bytes = entry.value("stream_bytes", size_t{0});
  a.bad_sig = entry.value("bad_sig", false);
  a.delay_ms = entry.value("delay_ms", 0);
  return a;
}

// Members are initialised in the order they are declared, so secret_of reads _secrets after the
// move into it. The routes capture `this` and must therefore not be served once the object is
// gone.
FakeTranslationServer::FakeTranslationServer(const std::filesystem::path& dir, FakeSecrets secrets)
    : _secrets(std::move(secrets)), _proxy_secret(secret_of(_secrets)), _tls(dir) {
  _tls.routes().Post("/api", [this](const auto& req, auto& res) { _youdao(req, res); });
  _tls.routes().Post("/api/translate", [this](const auto& req, auto& res) { _proxy(req, res); });
  _tls.routes().Get("/get", [this](const auto& req, auto& res) { _mymemory(req, res); });
}

// The mutex, scripts and records are declared after _tls and so are destroyed before it; stopping
// here first keeps a running handler from touching them.
FakeTranslationServer::~FakeTranslationServer() { stop(); }

void FakeTranslationServer::start() { _tls.start(); }

void FakeTranslationServer::stop() {
  {
    std::lock_guard lock(_mutex);
    // Set under the lock so that a handler about to wait in _delay cannot miss the wake-up. The
    // flag is not cleared again, so later delays end at once.
    _stopping = true;
  }
  _stopping_cv.notify_all();
  // Called without the mutex, since handlers that are still finishing may need it.
  _tls.stop();
}

void FakeTranslationServer::script(const std::string& route, ScriptedAnswer answer) {
  std::lock_guard lock(_mutex);
  _scripts[route].push_back(std::move(answer));
}

// Any key other than "table" is taken as a route name, and its answers join the end of that
// route's queue. The lock covers only the table branch: script() takes the same mutex, which
// cannot be locked twice by one thread.
void FakeTranslationServer::load_script(const Json& script) {
  for (const auto& [key, value] : script.items()) {
    if (key == "table") {
      std::lock_guard lock(_mutex);
      for (const auto& [line, translation] : value.items()) _table[line] = translation.get<std::string>();
    } else {
      for (const Json& entry : value) this->script(key, ScriptedAnswer::from_json(entry));
    }
  }
}

void FakeTranslationServer::on_request(std::function<void(const ReceivedRequest&)> listener) {
  std::lock_guard lock(_mutex);
  _listener = std::move(listener);
}

// Returns copies, so a test can go through them while handlers record more requests.
std::vector<ReceivedRequest> FakeTranslationServer::requests(const std::string& route) const {
  std::lock_guard lock(_mutex);
  std::vector<ReceivedRequest> out;
  for (const auto& r : _requests)
    if (r.route == route) out.push_back(r);
  return out;
}

Provisioning FakeTranslationServer::provisioning() const {
  Provisioning p;
  p.youdao_app_key = _secrets.app_key;
  p.youdao_app_secret = _secrets.app_secret;
  // One address serves all three services; the paths tell them apart.
  p.youdao_url = p.proxy_url = p.mymemory_url = base_url();
  p.proxy_client_id = _secrets.client_id;
  // Passed on even when empty, so that the program has to derive the bootstrap key itself and a
  // wrong derivation shows up as a refusal.
  p.proxy_client_secret = _secrets.client_secret;
  p.proxy_bootstrap_label = _secrets.bootstrap_label;
  p.proxy_bootstrap_salt = _secrets.bootstrap_salt;
  p.proxy_default_salt = _secrets.default_salt;
  p.ca_bundle = ca_file().string();
  return p;
}

std::string FakeTranslationServer::translate(const std::string& text, const std::string& to_lang) const {
  std::string out;
  size_t start = 0;
  // Each newline is put back after its line, and the remainder follows without one, so the number
  // of lines is kept. A text ending in a newline has an empty last line, which is translated as
  // well.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out += _translate_line(text.substr(start, end - start), to_lang) + "\n";
  return out + _translate_line(text.substr(start), to_lang);
}

std::string FakeTranslationServer::_translate_line(const std::string& line, const std::string& to_lang) const {
  {
    std::lock_guard lock(_mutex);
    // The exact spelling is tried first. Only the line is lowered, not the table's keys, so a key
    // with capitals matches that spelling alone.
    for (const std::string& key : {line, utf8::ascii_lower(line)})
      if (auto it = _table.find(key); it != _table.end()) return it->second;
  }
  std::u32string out;
  if (to_lang == "en") {
    for (char32_t c : utf8::decode(line))
      if (c >= 0x4E30 && c <= 0x4E7A && std::isalnum(static_cast<int>(c - 0x4E00))) out += c - 0x4E00;
    return out.empty() ? "text" : utf8::encode(out);
  }
  out.push_back(U'译');
  for (char c : line)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char32_t>(0x4E00 + c);
  return utf8::encode(out);
}

// Taking the entry out under the lock gives two simultaneous requests different answers. An empty
// queue returns nothing, and the caller falls back to its default.
std::optional<ScriptedAnswer> FakeTranslationServer::_next(const std::string& route) {
  std::lock_guard lock(_mutex);
  auto& queue = _scripts[route];
  if (queue.empty()) return std::nullopt;
  ScriptedAnswer a = std::move(queue.front());
  queue.pop_front();
  return a;
}

void FakeTranslationServer::_record(ReceivedRequest request) {
  std::function<void(const ReceivedRequest&)> listener;
  {
    std::lock_guard lock(_mutex);
    _requests.push_back(request);
    // The listener is copied and then called without the lock, so it may itself call requests() or
    // script(). It can run on several threads at once and has to guard its own data.
    listener = _listener;
  }
  if (listener) listener(request);
}

void FakeTranslationServer::_delay(int ms) {
  std::unique_lock lock(_mutex);
  // Waiting on the condition instead of sleeping lets stop() cut a long delay short, and the mutex
  // is free for other requests meanwhile.
  _stopping_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stopping; });
}

// When several kinds of answer are set, the order is stream_bytes, raw, the sealed kinds, then
// body. With none set, only the status is sent.
void FakeTranslationServer::_send(httplib::Response& res, const ScriptedAnswer& answer) {
  _delay(answer.delay_ms);
  res.status = answer.status;
  if (answer.stream_bytes) {
    // Made as it goes, so the fake holds no more than one chunk of a huge answer.
    res.set_chunked_content_provider("application/json", [total = answer.stream_bytes](size_t offset,
                                                                                          httplib::DataSink& sink) {
      static const std::string head = "{\"errorCode\":\"0\",\"translation\":[\"";
      std::string chunk = offset == 0 ? head : std::string();
      // Fills the chunk with "a" up to 64 KiB or the rest: a total of 100000 goes out as 65536 and
      // then 34464 bytes. A total shorter than `head` cuts it off. The JSON is left unclosed, as
      // the length is what counts.
      chunk.resize(std::min<size_t>(64 * 1024, total - offset), 'a');
      if (!sink.write(chunk.data(), chunk.size())) return false;
      if (offset + chunk.size() >= total) sink.done();
      return true;
    });
  } else if (answer.raw) {
    res.set_content(*answer.raw, "text/plain");
  } else if (answer.record || answer.sealed_raw) {
    const std::string data =
        fake::seal(answer.sealed_raw ? *answer.sealed_raw : answer.record->dump(-1, ' ', true), _proxy_secret);
    // The signature covers the Base64 text, not the plaintext, just as _proxy_problem checks it on
    // requests.
    std::string sig = fake::hmac_hex(_proxy_secret, data);
    // The changed digit is still hex, so the signature keeps its form and fails only when
    // compared.
    if (answer.bad_sig) sig[0] = sig[0] == '0' ? '1' : '0';
    res.set_content(Json{{"data", data}, {"sig", sig}}.dump(), "application/json");
  } else if (answer.body) {
    res.set_content(answer.body->dump(), "application/json");
  }
}

void FakeTranslationServer::_youdao(const httplib::Request& req, httplib::Response& res) {
  ReceivedRequest r{"youdao", steady_seconds(), params_of(req), youdao_problem(_secrets, req)};
  // Read before `r` is moved into _record.
  const std::string q = r.fields["q"], to = r.fields["to"];
  const bool bad = !r.problem.empty();
  _record(std::move(r));
  // The refusal is in the body alone, as the HTTP status stays 200. It comes before _next, so a
  // bad request uses up no scripted answer.
  if (bad) return _send(res, {.body = Json{{"errorCode", "202"}}});
  if (auto scripted = _next("youdao")) return _send(res, *scripted);
  _send(res, {.body = Json{{"errorCode", "0"}, {"query", q}, {"translation", {translate(q, to)}}}});
}

void FakeTranslationServer::_proxy(const httplib::Request& req, httplib::Response& res) {
  Json body;
  try {
    body = Json::parse(req.body);
  } catch (const std::exception&) {
    // A body that does not parse becomes null and so falls through to the envelope path, where
    // _proxy_problem parses it again and names the fault.
    body = Json();
  }
  if (body.is_object() && !body.contains("data") && body.contains("q")) {
    _record({"proxy-plain", steady_seconds(), as_text(body), {}});
    if (auto scripted = _next("proxy-plain")) return _send(res, *scripted);
    const std::string q = body.value("q", ""), to = body.value("to", "zh-CHS");
    return _send(res, {.body = Json{{"errorCode", "0"}, {"translation", {translate(q, to)}}}});
  }
  ReceivedRequest r{"proxy", steady_seconds(), {}, {}};
  Json record;
  // `record` is filled as soon as the plaintext parses, so a request refused by a later check is
  // still recorded with its fields.
  r.problem = _proxy_problem(req, record);
  if (record.is_object()) r.fields = as_text(record);
  const bool bad = !r.problem.empty();
  const std::string problem = r.problem;
  _record(std::move(r));
  if (bad) return _send(res, {.status = 403, .body = Json{{"error", problem}}});
  if (auto scripted = _next("proxy")) return _send(res, *scripted);
  // record_problem has already proved that both members exist and are strings.
  const std::string translation = translate(record["q"].get<std::string>(), record["to"].get<std::string>());
  _send(res,
        {.record = Json{{"status", "ok"}, {"youdao_response", {{"errorCode", "0"}, {"translation", {translation}}}}}});
}

std::string FakeTranslationServer::_proxy_problem(const httplib::Request& req, Json& record) const {
  // The match is exact, so a charset parameter is refused here, unlike on the Youdao route.
  if (req.get_header_value("Content-Type") != "application/json")
    return "Content-Type is " + req.get_header_value("Content-Type");
  Json body;
  try {
    body = Json::parse(req.body);
  } catch (const std::exception&) {
    return "body is not JSON";
  }
  // Three members exactly, which also keeps order[i++] below within its array.
  if (!body.is_object() || body.size() != 3) return "body is not an envelope";
  const char* const order[] = {"data", "sig", "mc"};
  size_t i = 0;
  for (const auto& [key, value] : body.items())
    if (key != order[i++] || !value.is_string()) return "body member out of order or not text: " + key;
  const std::string data = body["data"];
  // Checked on the text as received, before anything is decoded or decrypted.
  if (body["sig"] != fake::hmac_hex(_proxy_secret, data)) return "sig mismatch";
  const std::optional<std::string> plaintext = fake::open(data, _proxy_secret);
  if (!plaintext) return "envelope does not open";
  if (std::any_of(plaintext->begin(), plaintext->end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return "plaintext is not ASCII";
  try {
    record = Json::parse(*plaintext);
  } catch (const std::exception&) {
    return "plaintext is not JSON";
  }
  if (!record.is_object()) return "record is not an object";
  // Writing the record out again must give the same bytes: {"q": "a"} comes back as {"q":"a"}, so
  // the extra space is refused, as is a different way of escaping.
  if (record.dump(-1, ' ', true) != *plaintext) return "plaintext is not compact";
  return record_problem(_secrets, record, body);
}

void FakeTranslationServer::_mymemory(const httplib::Request& req, httplib::Response& res) {
  ReceivedRequest r{"mymemory", steady_seconds(), params_of(req), {}};
  const std::string langpair = r.fields["langpair"], q = r.fields["q"];
  if (q.empty()) r.problem = "missing q";
  // Replaces "missing q" when both faults are present.
  if (langpair != "en|zh-CN" && langpair != "zh-CN|en") r.problem = "unknown langpair " + langpair;
  const bool bad = !r.problem.empty();
  _record(std::move(r));
  if (bad) return _send(res, {.body = Json{{"responseStatus", 403}, {"responseDetails", "bad request"}}});
  if (auto scripted = _next("mymemory")) return _send(res, *scripted);
  // The pair "zh-CN|en" is turned into "en" and the other one into "zh-CHS", the kind of code
  // translate() expects; there, anything but "en" means Chinese.
  _send(res,
        {.body = Json{{"responseData",
                       {{"translatedText", translate(q, langpair == "zh-CN|en" ? "en" : "zh-CHS")}, {"match", 1}}},
                      {"responseStatus", 200},
                      {"quotaFinished", false}}});
}

}  // namespace qv
