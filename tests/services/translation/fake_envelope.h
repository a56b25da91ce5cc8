#pragma once
// The proxy's side of the envelope, written straight on OpenSSL and apart from the client's code, so that a
// fault in the client's sealing, signing or key derivation shows as a refused request instead of hiding itself.
#include <optional>
#include <string>

namespace qv::fake {

// First 32 hex digits of SHA-256(label|client id|salt), the default salt standing in for an empty one.
std::string bootstrap_key(const std::string& label, const std::string& client_id, const std::string& salt,
                          const std::string& default_salt);
std::string hmac_hex(const std::string& secret, const std::string& text);
// Base64 of nonce | tag | AES-256-GCM ciphertext of `plaintext` under SHA-256(secret).
std::string seal(const std::string& plaintext, const std::string& secret);
// The plaintext, or nothing when the Base64, the length or the tag is wrong.
std::optional<std::string> open(const std::string& envelope, const std::string& secret);

}  // namespace qv::fake
