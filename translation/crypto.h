#pragma once
// The digests, codecs and cipher the translation services need, all through OpenSSL.
#include <string>
#include <string_view>

namespace qv::crypto {

std::string sha256(std::string_view data);  // 32 raw bytes
std::string sha256_hex(std::string_view data);
std::string hmac_sha256_hex(std::string_view key, std::string_view data);
std::string hex(std::string_view bytes);  // lower-case
bool equal_constant_time(std::string_view a, std::string_view b);

std::string random_bytes(size_t count);
// A new version-4 UUID in its 36-character lower-case text form.
std::string make_uuid4();

// Standard Base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);
// Strict: a length that is a multiple of 4, the standard alphabet only, padding only at the end; anything
// else throws ServiceError("EnvelopeError").
std::string base64_decode(std::string_view text);

// AES-256-GCM without additional data. seal returns ciphertext and sets tag (16 bytes); open throws
// ServiceError("EnvelopeError") when the tag does not match.
std::string aes256gcm_seal(std::string_view key, std::string_view nonce, std::string_view plaintext, std::string& tag);
std::string aes256gcm_open(std::string_view key, std::string_view nonce, std::string_view ciphertext,
                           std::string_view tag);

}  // namespace qv::crypto
