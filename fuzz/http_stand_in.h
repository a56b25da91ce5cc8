#pragma once
// An HTTP client that sends nothing and answers every request with one status and body.
#include <string>

#include "platform/http_client.h"

namespace qv::fuzz {

class CannedHttp : public HttpClient {
 public:
  std::string body;
  long status = 200;

  HttpResponse post_form(const std::string&, const HttpFields&, std::chrono::milliseconds,
                         const CancelCheck&) const override {
    return answer();
  }
  HttpResponse post_json(const std::string&, const std::string&, std::chrono::milliseconds,
                         const CancelCheck&) const override {
    return answer();
  }
  HttpResponse get(const std::string&, const HttpFields&, std::chrono::milliseconds,
                   const CancelCheck&) const override {
    return answer();
  }

 private:
  HttpResponse answer() const {
    HttpResponse r;
    r.status = status;
    r.body = body;
    return r;
  }
};

}  // namespace qv::fuzz
