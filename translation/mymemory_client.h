#pragma once
// Client of the MyMemory translation web service (GET "/get" with q and langpair).
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/http_client.h"

namespace qv {

struct MyMemoryResult {
  std::string text;   // the translation as the service gave it
  std::string error;  // why there is none; empty on success
  bool ok() const { return error.empty(); }
};

// The translation in a MyMemory answer body, bounded against `source`; throws ServiceError when it holds none.
std::string read_mymemory_answer(std::string_view body, std::string_view source);

class MyMemoryClient {
 public:
  static constexpr const char* ENGLISH = "en";
  static constexpr const char* CHINESE_SIMPLIFIED = "zh-CN";
  static constexpr const char* PATH = "/get";
  static constexpr std::chrono::milliseconds TIMEOUT{10000};

  MyMemoryClient(std::shared_ptr<const HttpClient> http, const std::string& base_url, std::string source,
                 std::string target);

  // One request, `timeout` at most; `cancelled` abandons it. A refused status or the service's quota warning is a
  // failure, never a translation.
  MyMemoryResult translate(const std::string& text, std::chrono::milliseconds timeout = TIMEOUT,
                           const CancelCheck& cancelled = {}) const;

 private:
  std::shared_ptr<const HttpClient> _http;
  std::string _url;
  std::string _langpair;
};

}  // namespace qv
