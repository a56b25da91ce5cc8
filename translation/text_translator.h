#pragma once
// The one network translation client: the Youdao text API while it holds credentials, the translation proxy
// without them or after a transport failure, and the two MyMemory adapters. Safe to call from many threads.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config.h"
#include "settings/provisioning.h"
#include "translation/batch_progress.h"
#include "platform/http_client.h"
#include "translation/diag_log.h"
#include "translation/proxy_client.h"
#include "translation/wait_budget.h"

namespace qv {

struct TranslatorLimits {
  // Everything one batch may wait for: its batch calls, pauses, single-line fallbacks and proxy requests.
  std::chrono::milliseconds batch_deadline{15000};
};

// What one line of a batch walked line by line came to: its translation, and whether the pathway's next lines
// would only fail the same way (a transport failure, a refusal, a missing configuration).
struct LineResult {
  std::string translation;
  bool stop = false;
};

class TextTranslator {
 public:
  // Provisioned from the environment and the secrets file; the diagnostic log goes to the home folder.
  explicit TextTranslator(Config& config);
  // `http`: the client requests go through; by default one verifying against the provisioned CA bundle.
  TextTranslator(Config& config, const Provisioning& provisioning, const std::filesystem::path& log_folder,
                 TranslatorLimits limits = {}, std::shared_ptr<const HttpClient> http = nullptr);

  Config& config;
  // Chooses the start line only; the settings window sets it and then calls _init_translator.
  std::string service_name;
  const int online_hits = 0;

  // Prints the start line for service_name.
  void _init_translator();

  std::string _translate_youdao(const std::string& text);
  std::string _translate_youdao_zh2en(const std::string& text);
  // One result per input, "" where nothing was translated. The whole batch ends within the batch deadline, and
  // soon after `cancelled` turns true. `progress` (may be empty) hears the results after each group of lines.
  std::vector<std::string> _translate_youdao_batch(const std::vector<std::string>& texts,
                                                   const std::string& from_lang = "en",
                                                   const std::string& to_lang = "zh-CHS",
                                                   const CancelCheck& cancelled = {},
                                                   const BatchProgress& progress = {});
  std::string _youdao_batch_api_call(const std::string& combined, const std::string& from_lang,
                                     const std::string& to_lang);
  std::string _translate_mymemory_en2zh(const std::string& text);
  std::string _translate_mymemory_zh2en(const std::string& text);
  // One batch's share of waiting: the batch deadline, and `cancelled`.
  WaitBudget batch_budget(const CancelCheck& cancelled) const { return WaitBudget(_limits.batch_deadline, cancelled); }
  // English to Chinese for one line of a batch walked line by line, within the batch's budget.
  LineResult _translate_youdao_line(const std::string& text, const WaitBudget& budget);
  LineResult _translate_mymemory_line(const std::string& text, const WaitBudget& budget);
  std::string _translate_via_ecs_proxy(const std::string& text, const std::string& from_lang = "en",
                                       const std::string& to_lang = "zh-CHS");

  // Returns when the caller may send its direct request: starts are kept 0.2 s apart.
  void _youdao_rate_wait();
  void _log_diag(std::string_view tag, std::string_view message) const;
  std::string stats() const;

 private:
  struct CloudApiConfig {
    std::string app_key;
    std::string app_secret;
  };
  struct LoopText;
  struct DirectRequest;
  struct DirectResult {
    std::string translation;
    // The direct call ended in a way that single-line calls would only repeat: a transport failure, an error
    // code other than a rate limit, or the end of the budget.
    bool repeat_futile = false;
  };

  DirectResult _translate_youdao_inner(const std::string& text, const WaitBudget& budget);
  std::string _translate_youdao_zh2en_inner(const std::string& text);
  std::string _single_fallback(const std::string& text, const WaitBudget& budget);
  DirectResult _batch_call(const std::string& combined, const std::string& from_lang, const std::string& to_lang,
                           const WaitBudget& budget);
  DirectResult _direct_request(const DirectRequest& request, const WaitBudget& budget);
  std::string _ask_proxy(const std::string& text, const std::string& from_lang, const std::string& to_lang,
                         const WaitBudget& budget);
  void _translate_batch_group(const std::vector<size_t>& group, const std::vector<std::string>& texts,
                              std::vector<std::string>& results, const std::string& from_lang,
                              const std::string& to_lang, const WaitBudget& budget);
  LineResult _translate_mymemory(const std::string& text, const char* source, const char* target,
                                 std::string_view tag, const WaitBudget& budget);
  // True, after saying so once per run, when neither credentials nor the proxy are there to translate with.
  bool _youdao_pathway_unconfigured();
  void _report_proxy_unconfigured();
  // The seconds the caller must wait for its rate slot, which is reserved for it.
  double _reserve_rate_slot();
  std::shared_ptr<const CloudApiConfig> _credentials() const;
  void _drop_cloud_api_config();

  std::shared_ptr<const HttpClient> _http;
  ProxyClient _proxy;
  DiagLog _diag;
  std::string _youdao_url;
  std::string _mymemory_url;
  TranslatorLimits _limits;
  mutable std::mutex _cloud_api_lock;  // guards the pointer only; a record is never changed once made
  std::shared_ptr<const CloudApiConfig> _cloud_api_config;
  std::atomic<bool> _proxy_unconfigured_reported{false};
  std::mutex _youdao_rate_lock;
  double _youdao_rate_last = 0.0;  // steady seconds reserved by the latest direct call
};

}  // namespace qv
