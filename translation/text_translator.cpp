#include "translation/text_translator.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

#include "common/clock.h"
#include "common/utf8.h"
#include "translation/crypto.h"
#include "translation/mymemory_client.h"
#include "translation/service_error.h"
#include "translation/text_util.h"
#include "translation/youdao_answer.h"
#include "translation/youdao_sign.h"

namespace qv {
namespace {

constexpr const char* TAG = "YouDao";
constexpr const char* PROXY_TAG = "ECS-Proxy";
constexpr auto SINGLE_TIMEOUT = std::chrono::seconds(5);
constexpr auto BATCH_TIMEOUT = std::chrono::seconds(10);
constexpr auto RATE_LIMIT_PAUSE = std::chrono::milliseconds(800);
constexpr int ATTEMPTS = 3;
// Both limits hold for one group. Lines beyond BATCH_CHARS are not cut but taken off the end of
// the group and left to the single-line route.
constexpr size_t BATCH_LINES = 8;
constexpr size_t BATCH_CHARS = 800;

// These codes make the request loop pause and try again, whereas other error codes end it.
bool is_rate_limited(const YoudaoAnswer& a) { return a.has_code("309") || a.has_code("429") || a.has_code("411"); }

// Domain fields of a single-line direct call; zh→en adds an empty vocabulary with its domain.
HttpFields domain_fields(const std::string& domain, bool with_vocabulary) {
  // "general" is treated like no domain at all: the fields are left out of the form.
  if (domain.empty() || domain == "general") return {};
  if (with_vocabulary) return {{"domain", domain}, {"vocabId", ""}};
  return {{"domain", domain}};
}

std::string unix_seconds_text() {
  return std::to_string(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace

// The diagnostic lines of one kind of direct call.
struct TextTranslator::LoopText {
  std::string no_credentials;
  std::string success;       // followed by the translation, or for a batch by its length and "字符"
  std::string error;         // followed by the error code
  std::string rate_limited;  // followed by "{attempt}/3)..."; single lines only
  std::string code_108;
  std::string tls;      // followed by the message; single lines only
  std::string failure;  // followed by the kind, and for single lines ": {message}"
  std::string to_proxy;
  bool batch = false;
};

struct TextTranslator::DirectRequest {
  std::string q;
  std::string from_lang;
  std::string to_lang;
  HttpFields extra;  // domain and vocabId where the call sends them
  std::chrono::milliseconds timeout;
  // Only a reference, so the LoopText must outlive the request. The callers pass function-local
  // statics, which do.
  const LoopText& text;
};

TextTranslator::TextTranslator(Config& config) : TextTranslator(config, load_provisioning(), DiagLog::home_folder()) {}

// A client passed in is used for the direct, proxy and MyMemory calls alike; without one, a client
// is built from the provisioned CA bundle. The initialiser of _proxy reads _http, so _http must
// stay declared ahead of _proxy in the class.
TextTranslator::TextTranslator(Config& config, const Provisioning& provisioning,
                               const std::filesystem::path& log_folder, TranslatorLimits limits,
                               std::shared_ptr<const HttpClient> http)
    : config(config),
      service_name(config.get(cfg::TRANSLATION_SERVICE)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>(provisioning.ca_bundle)),
      _proxy(provisioning, _http),
      _diag(log_folder),
      _youdao_url(text::join_url(provisioning.youdao_url, "/api")),
      _mymemory_url(provisioning.mymemory_url),
      _limits(limits) {
  // Key and secret count only as a pair. If one is missing, _cloud_api_config stays null and
  // Youdao requests go to the proxy at once.
  if (!provisioning.youdao_app_key.empty() && !provisioning.youdao_app_secret.empty()) {
    _cloud_api_config = std::make_shared<const CloudApiConfig>(
        CloudApiConfig{provisioning.youdao_app_key, provisioning.youdao_app_secret});
    config.set(cfg::YOUDAO_APP_KEY, provisioning.youdao_app_key);
    config.set(cfg::YOUDAO_APP_SECRET, provisioning.youdao_app_secret);
  }
  // Must run last, because the line it prints depends on the keys stored in the settings just
  // above.
  _init_translator();
}

void TextTranslator::_init_translator() {
  if (service_name == "mymemory") {
    text::print_line("[翻译] 使用 MyMemory");
  } else if (service_name == "youdao") {
    const bool keyed = !config.get(cfg::YOUDAO_APP_KEY).empty() && !config.get(cfg::YOUDAO_APP_SECRET).empty();
    text::print_line(keyed ? "[翻译] 使用有道智云官方API（云端密钥）"
                           : "[翻译] 使用有道智云(云端密钥直连+ECS代理降级)");
  } else {
    text::print_line("[翻译] 默认使用有道智云(云端密钥直连+ECS代理降级)");
  }
}

std::string TextTranslator::_translate_youdao(const std::string& text) {
  if (_youdao_pathway_unconfigured()) return {};
  _log_diag(TAG, "en2zh 开始: text=" + text::first_chars(text, 30));
  return _translate_youdao_inner(text, WaitBudget()).translation;
}

std::string TextTranslator::_single_fallback(const std::string& text, const WaitBudget& budget) {
  return _translate_youdao_line(text, budget).translation;
}

LineResult TextTranslator::_translate_youdao_line(const std::string& text, const WaitBudget& budget) {
  if (_youdao_pathway_unconfigured()) return {{}, true};
  if (budget.spent()) return {};
  _log_diag(TAG, "en2zh 开始: text=" + text::first_chars(text, 30));
  const DirectResult r = _translate_youdao_inner(text, budget);
  return {r.translation, r.repeat_futile && r.translation.empty()};
}

std::string TextTranslator::_translate_youdao_zh2en(const std::string& text) {
  if (_youdao_pathway_unconfigured()) return {};
  _log_diag(TAG, "zh2en 开始: text=" + text::first_chars(text, 30));
  return _translate_youdao_zh2en_inner(text);
}

TextTranslator::DirectResult TextTranslator::_translate_youdao_inner(const std::string& text,
                                                                     const WaitBudget& budget) {
  static const LoopText lines{"无云端密钥，走ECS代理翻译",
                              "直连API成功(verify=True): ",
                              "直连API返回错误(verify=True): errorCode=",
                              "限频错误(重试",
                              "云端密钥无效(ec=108)，清除并走ECS代理",
                              "直连API SSL错误: ",
                              "直连API失败(verify=True): ",
                              "en2zh 直连全部失败，尝试ECS代理"};
  return _direct_request({text, "en", "zh-CHS", domain_fields(config.get(cfg::YOUDAO_DOMAIN), false), SINGLE_TIMEOUT,
                          lines},
                         budget);
}

std::string TextTranslator::_translate_youdao_zh2en_inner(const std::string& text) {
  static const LoopText lines{"zh2en 无云端密钥，走ECS代理翻译",
                              "zh2en 直连API成功(verify=True): ",
                              "zh2en 直连API返回错误(verify=True): errorCode=",
                              "zh2en 限频错误(重试",
                              "zh2en 云端密钥无效(ec=108)，清除并走ECS代理",
                              "zh2en 直连API SSL错误: ",
                              "zh2en 直连API失败(verify=True): ",
                              "zh2en 直连全部失败，尝试ECS代理"};
  return _direct_request({text, "zh-CHS", "en", domain_fields(config.get(cfg::YOUDAO_DOMAIN), true), SINGLE_TIMEOUT,
                          lines},
                         WaitBudget())
      .translation;
}

std::string TextTranslator::_youdao_batch_api_call(const std::string& combined, const std::string& from_lang,
                                                   const std::string& to_lang) {
  return _batch_call(combined, from_lang, to_lang, WaitBudget()).translation;
}

TextTranslator::DirectResult TextTranslator::_batch_call(const std::string& combined, const std::string& from_lang,
                                                         const std::string& to_lang, const WaitBudget& budget) {
  // The two empty strings are the rate_limited and tls lines, which the request loop does not
  // print when `batch` is true. The order must follow the fields of LoopText.
  static const LoopText lines{"批量API 无云端密钥，走ECS代理翻译",
                              "批量API成功(v=True): ",
                              "批量API错误(v=True): ec=",
                              "",
                              "批量API 云端密钥无效(ec=108)，清除并走ECS代理",
                              "",
                              "批量API失败(v=True): ",
                              "批量API直连全部失败，尝试ECS代理",
                              true};
  return _direct_request({combined, from_lang, to_lang, {}, BATCH_TIMEOUT, lines}, budget);
}

TextTranslator::DirectResult TextTranslator::_direct_request(const DirectRequest& request,
                                                             const WaitBudget& budget) {
  const LoopText& lines = request.text;
  const std::shared_ptr<const CloudApiConfig> credentials = _credentials();
  if (!credentials) {
    if (_youdao_pathway_unconfigured()) return {{}, true};
    _log_diag(TAG, lines.no_credentials);
    // Single lines would go to the same proxy: only an answer that did not split into lines is worth them.
    std::string translation = _ask_proxy(request.q, request.from_lang, request.to_lang, budget);
    const bool futile = translation.empty();
    return {std::move(translation), futile};
  }
  const auto fail = [&](const std::string& kind, const std::string& message) {
    _log_diag(TAG, lines.failure + kind + (lines.batch ? "" : ": " + message));
  };
  bool transport_failed = false;
  for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
    budget.sleep_for(std::chrono::duration<double>(_reserve_rate_slot()));
    if (budget.spent()) return {{}, true};
    YoudaoAnswer answer;
    try {
      const std::string salt = crypto::make_uuid4();
      const std::string curtime = unix_seconds_text();
      HttpFields form = {{"q", request.q},
                         {"from", request.from_lang},
                         {"to", request.to_lang},
                         {"appKey", credentials->app_key},
                         {"salt", salt},
                         {"sign", youdao_sign(credentials->app_key, request.q, salt, curtime, credentials->app_secret)},
                         {"signType", "v3"},
                         {"curtime", curtime}};
      form.insert(form.end(), request.extra.begin(), request.extra.end());
      const HttpResponse r =
          _http->post_form(_youdao_url, form, budget.cap(request.timeout), budget.cancel_check());
      if (r.error == HttpError::tls) {
        if (lines.batch) fail(failure_kind(r), r.message);
        else _log_diag(TAG, lines.tls + r.message);
        transport_failed = true;
        break;
      }
      if (!r.answered()) {
        fail(http_error_name(r.error), r.message);
        transport_failed = true;
        break;
      }
      answer = read_youdao_answer(parse_json_object(r.body), request.q);
    } catch (const ServiceError& e) {
      fail(e.kind(), e.what());
      transport_failed = true;
      break;
    }
    if (answer.has_code("0")) {
      if (!answer.has_translation) continue;
      _log_diag(TAG, lines.success + (lines.batch ? std::to_string(utf8::length(answer.translation)) + "字符"
                                                  : answer.translation));
      return {answer.translation};
    }
    if (is_rate_limited(answer)) {
      _log_diag(TAG, lines.error + answer.code);
      if (!lines.batch) _log_diag(TAG, lines.rate_limited + std::to_string(attempt) + "/3)，等待1s后重试");
      budget.sleep_for(RATE_LIMIT_PAUSE);
      continue;
    }
    if (answer.has_code("108")) {
      _log_diag(TAG, lines.code_108);
      _drop_cloud_api_config();
      return {_ask_proxy(request.q, request.from_lang, request.to_lang, budget), true};
    }
    _log_diag(TAG, lines.error + answer.code);
    return {{}, true};
  }
  if (budget.spent()) return {{}, true};
  _log_diag(TAG, lines.to_proxy);
  return {_ask_proxy(request.q, request.from_lang, request.to_lang, budget), transport_failed};
}

std::shared_ptr<const TextTranslator::CloudApiConfig> TextTranslator::_credentials() const {
  std::lock_guard lock(_cloud_api_lock);
  return _cloud_api_config;
}

void TextTranslator::_drop_cloud_api_config() {
  {
    // The lock covers only the reset and is released before the settings are written. Requests
    // that already hold a copy from _credentials() finish with it.
    std::lock_guard lock(_cloud_api_lock);
    _cloud_api_config.reset();
  }
  // The settings keys mirror the record, so the start line stays true after the drop.
  config.set(cfg::YOUDAO_APP_KEY, "");
  config.set(cfg::YOUDAO_APP_SECRET, "");
}

std::vector<std::string> TextTranslator::_translate_youdao_batch(const std::vector<std::string>& texts,
                                                                 const std::string& from_lang,
                                                                 const std::string& to_lang,
                                                                 const CancelCheck& cancelled,
                                                                 const BatchProgress& progress) {
  const WaitBudget budget = batch_budget(cancelled);
  std::vector<std::string> results(texts.size());
  if (_youdao_pathway_unconfigured()) return results;
  std::vector<std::string> trimmed(texts.size());
  std::vector<size_t> valid;
  for (size_t i = 0; i < texts.size(); ++i) {
    trimmed[i] = text::trim(texts[i]);
    if (utf8::length(trimmed[i]) >= 2) valid.push_back(i);
  }
  for (size_t start = 0; start < valid.size() && !budget.spent(); start += BATCH_LINES) {
    const auto end = valid.begin() + static_cast<std::ptrdiff_t>(std::min(start + BATCH_LINES, valid.size()));
    _translate_batch_group(std::vector<size_t>(valid.begin() + static_cast<std::ptrdiff_t>(start), end), trimmed,
                           results, from_lang, to_lang, budget);
    if (progress) progress(results);
  }
  if (budget.ran_out()) _log_diag(TAG, budget.cancelled() ? "批量翻译中止: 已取消" : "批量翻译中止: 超时");
  return results;
}

void TextTranslator::_translate_batch_group(const std::vector<size_t>& group, const std::vector<std::string>& texts,
                                            std::vector<std::string>& results, const std::string& from_lang,
                                            const std::string& to_lang, const WaitBudget& budget) {
  // A line break inside a text would shift every later answer line, so it becomes a space.
  std::vector<std::string> sent;
  size_t total = 0;
  for (size_t index : group) {
    sent.push_back(text::join_line_breaks(texts[index]));
    total += utf8::length(sent.back());
  }
  // Lines leave from the end, so sent[k] keeps belonging to group[k]. Eight lines of 150
  // characters make 1200; dropping three gives 750 and leaves five. A first line longer than 800
  // empties the list, and then no batch call is made. The joining line breaks are not counted.
  while (!sent.empty() && total > BATCH_CHARS) {
    total -= utf8::length(sent.back());
    sent.pop_back();
  }
  std::vector<std::string> answer_lines;
  // Starts as true so that a group with nothing to send in one piece still has its lines
  // translated singly.
  bool singles = true;
  if (!sent.empty()) {
    const std::string combined =
        std::accumulate(sent.begin() + 1, sent.end(), sent.front(),
                        [](const std::string& a, const std::string& b) { return a + "\n" + b; });
    _log_diag(TAG,
              "批量翻译: " + std::to_string(sent.size()) + "行, " + std::to_string(utf8::length(combined)) + "字符");
    const DirectResult answer = _batch_call(combined, from_lang, to_lang, budget);
    if (!answer.translation.empty()) answer_lines = text::split_lines(answer.translation);
    singles = !answer.repeat_futile;
  }
  // Answer lines are used only when they match the sent lines one to one.
  const bool aligned = answer_lines.size() == sent.size();
  // If five lines were sent and four came back, there is no telling which is missing, so none is
  // used. All lines of the group then go the single way, or stay empty when repeating is futile.
  for (size_t k = 0; k < group.size(); ++k) {
    // The test against sent.size() covers the lines taken off the end, which have no answer line
    // even when the others match.
    const std::string line = aligned && k < sent.size() ? text::trim(answer_lines[k]) : std::string();
    // A matched answer line that is blank is also retried singly. The fallback gets the trimmed
    // text with its own line breaks, not the joined form used for the batch.
    results[group[k]] = line.empty() && singles ? _single_fallback(texts[group[k]], budget) : line;
  }
}

std::string TextTranslator::_translate_mymemory_en2zh(const std::string& text) {
  return _translate_mymemory(text, MyMemoryClient::ENGLISH, MyMemoryClient::CHINESE_SIMPLIFIED, "[翻译-MyMemory英中]",
                             WaitBudget())
      .translation;
}

std::string TextTranslator::_translate_mymemory_zh2en(const std::string& text) {
  return _translate_mymemory(text, MyMemoryClient::CHINESE_SIMPLIFIED, MyMemoryClient::ENGLISH, "[翻译-MyMemory中英]",
                             WaitBudget())
      .translation;
}

LineResult TextTranslator::_translate_mymemory_line(const std::string& text, const WaitBudget& budget) {
  return _translate_mymemory(text, MyMemoryClient::ENGLISH, MyMemoryClient::CHINESE_SIMPLIFIED, "[翻译-MyMemory英中]",
                             budget);
}

LineResult TextTranslator::_translate_mymemory(const std::string& text, const char* source, const char* target,
                                               std::string_view tag, const WaitBudget& budget) {
  const std::string q = text::trim(text);
  if (utf8::length(q) < 2 || budget.spent()) return {};
  const MyMemoryResult r = MyMemoryClient(_http, _mymemory_url, source, target)
                               .translate(q, budget.cap(MyMemoryClient::TIMEOUT), budget.cancel_check());
  if (!r.ok()) {
    text::print_line(std::string(tag) + " 错误: " + r.error);
    // A refusal, a used-up quota or a failed transport would meet every later line too.
    return {{}, true};
  }
  std::string result = text::trim(r.text);
  if (result.empty()) text::print_line(std::string(tag) + " 未获有效翻译: " + text::first_chars(q, 50));
  return {result};
}

std::string TextTranslator::_translate_via_ecs_proxy(const std::string& text, const std::string& from_lang,
                                                     const std::string& to_lang) {
  return _ask_proxy(text, from_lang, to_lang, WaitBudget());
}

std::string TextTranslator::_ask_proxy(const std::string& text, const std::string& from_lang,
                                       const std::string& to_lang, const WaitBudget& budget) {
  if (!_proxy.configured()) {
    _report_proxy_unconfigured();
    return {};
  }
  if (budget.spent()) return {};
  const ProxyAnswer answer = _proxy.translate(text, from_lang, to_lang, config.get(cfg::YOUDAO_DOMAIN),
                                              budget.cap(ProxyClient::TIMEOUT), budget.cancel_check());
  _log_diag(PROXY_TAG, answer.diag);
  // Notes an empty answer that the deadline or a cancel cut short.
  if (answer.translation.empty()) budget.spent();
  return answer.translation;
}

bool TextTranslator::_youdao_pathway_unconfigured() {
  if (_proxy.configured() || _credentials()) return false;
  _report_proxy_unconfigured();
  return true;
}

void TextTranslator::_report_proxy_unconfigured() {
  if (!_proxy_unconfigured_reported.exchange(true)) _log_diag(PROXY_TAG, _proxy.unconfigured_line());
}

// Reserves the next start time, at least 0.2 s after the previous one, and leaves the sleeping to
// the caller so that the lock is not held meanwhile. If the last slot was 10.00 and now is 10.05,
// the wait is 0.15 and the slot becomes 10.20. A second thread at 10.06 then waits 0.34 and takes
// 10.40.
double TextTranslator::_reserve_rate_slot() {
  std::lock_guard lock(_youdao_rate_lock);
  const double now = steady_seconds();
  const double wait = std::max(0.0, 0.2 - (now - _youdao_rate_last));
  // Stores the reserved time, not the present one; otherwise threads arriving together would
  // compute nearly the same wait and start at once.
  _youdao_rate_last = now + wait;
  return wait;
}

void TextTranslator::_youdao_rate_wait() {
  const double wait = _reserve_rate_slot();
  if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void TextTranslator::_log_diag(std::string_view tag, std::string_view message) const { _diag.write(tag, message); }

std::string TextTranslator::stats() const { return "在线: " + std::to_string(online_hits) + " | 缓存: 0"; }

}  // namespace qv
