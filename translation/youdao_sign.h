#pragma once
// Request signing of the Youdao text API (signType "v3").
#include <string>
#include <string_view>

namespace qv {

// The text itself when it has at most 20 code points, else its first 10, their count and its last 10.
std::string youdao_sign_input(std::string_view q);
// SHA-256 (lower-case hex) of app key, sign input, salt, curtime and app secret.
std::string youdao_sign(std::string_view app_key, std::string_view q, std::string_view salt, std::string_view curtime,
                        std::string_view app_secret);

}  // namespace qv
