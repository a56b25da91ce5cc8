/*
 * Builds the request signature by shortening long text, joining it with the other fields and
 * hashing the result.
 */
#include "translation/youdao_sign.h"

#include "common/utf8.h"
#include "translation/crypto.h"

namespace qv {

std::string youdao_sign_input(std::string_view q) {
  const std::u32string cps = utf8::decode(q);
  if (cps.size() <= 20) return std::string(q);
  const std::u32string_view view(cps);
  // For 25 code points this gives the first 10, "25" and the last 10.
  return utf8::encode(view.substr(0, 10)) + std::to_string(cps.size()) + utf8::encode(view.substr(cps.size() - 10));
}

std::string youdao_sign(std::string_view app_key, std::string_view q, std::string_view salt, std::string_view curtime,
                        std::string_view app_secret) {
  // The fields are joined without separators, so their order alone determines the hash.
  std::string input(app_key);
  input += youdao_sign_input(q);
  input += salt;
  input += curtime;
  input += app_secret;
  return crypto::sha256_hex(input);
}

}  // namespace qv
