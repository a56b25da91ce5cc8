#pragma once
// The one network translation client: the Youdao text API while it holds credentials, the translation proxy
// without them or after a transport failure, and the two MyMemory adapters. Safe to call from many threads.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config.h"
#include "settings/provisioning.h"
#include "platform/http_client.h"
#include "translation/diag_log.h"
#include "translation/proxy_client.h"

namespace qv {

class TextTranslator {
 public:
  // Provisioned from the environment and the secrets file; the diagnostic log goes to the home folder.
  explicit TextTranslator(Config& config);
  TextTranslator(Config& config, const Provisioning& provisioning, const std::filesystem::path& log_folder);

  Config& config;
  // Chooses the start line only; the settings window sets it and then calls _init_translator.
  std::string service_name;
  const int online_hits = 0;

  // Prints the start line for service_name.
  void _init_translator();

  std::string _translate_youdao(const std::string& text);
  std::string _translate_youdao_zh2en(const std::string& text);
  // One result per input, "" where nothing was translated.
  std::vector<std::string> _translate_youdao_batch(const std::vector<std::string>& texts,
                                                   const std::string& from_lang = "en",
                                                   const std::string& to_lang = "zh-CHS");
  std::string _youdao_batch_api_call(const std::string& combined, const std::string& from_lang,
                                     const std::string& to_lang);
  std::string _translate_mymemory_en2zh(const std::string& text);
  std::string _translate_mymemory_zh2en(const std::string& text);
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

  std::string _translate_youdao_inner(const std::string& text);
  std::string _translate_youdao_zh2en_inner(const std::string& text);
  std::string _direct_request(const DirectRequest& request);
  void _translate_batch_group(const std::vector<size_t>& group, const std::vector<std::string>& texts,
                              std::vector<std::string>& results, const std::string& from_lang,
                              const std::string& to_lang);
  std::string _translate_mymemory(const std::string& text, const char* source, const char* target,
                                  std::string_view tag);
  void _drop_cloud_api_config();

  std::shared_ptr<const HttpClient> _http;
  ProxyClient _proxy;
  DiagLog _diag;
  std::string _youdao_url;
  std::string _mymemory_url;
  std::atomic<std::shared_ptr<const CloudApiConfig>> _cloud_api_config;
  std::mutex _youdao_rate_lock;
  double _youdao_rate_last = 0.0;  // steady seconds reserved by the latest direct call
};

}  // namespace qv
