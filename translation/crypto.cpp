/*
 * Binary data passes in and out of OpenSSL as std::string, and cipher and Base64 decoding failures
 * become EnvelopeError. Sealing and opening both start from gcm_context, which checks the sizes
 * and keys the context. They then differ in order: sealing reads the tag after the final step,
 * while opening supplies it before that step and returns plaintext only once it has succeeded. No
 * state is kept between calls.
 */
#include "translation/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

#include "translation/service_error.h"

namespace qv::crypto {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes_of(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }

bool is_base64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

[[noreturn]] void envelope_error(const std::string& message) { throw ServiceError("EnvelopeError", message); }

CipherContext gcm_context(bool encrypt, std::string_view key, std::string_view nonce) {
  CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // EVP gets bare pointers here and reads 32 and 12 bytes from them, so the sizes must be checked
  // first. The context is freed by its owner when this throws.
  if (key.size() != 32 || nonce.size() != 12) envelope_error("bad key or nonce size");
  // The IV length is fixed before the key goes in, as GCM through EVP requires.
  const int ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt) == 1 &&
                 EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
                 EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, bytes_of(key), bytes_of(nonce), encrypt) == 1;
  if (!ok) envelope_error("cipher setup failed");
  return ctx;
}

}  // namespace

std::string sha256(std::string_view data) {
  std::string digest(SHA256_DIGEST_LENGTH, '\0');
  SHA256(bytes_of(data), data.size(), bytes_of(digest));
  return digest;
}

std::string sha256_hex(std::string_view data) { return hex(sha256(data)); }

std::string hmac_sha256_hex(std::string_view key, std::string_view data) {
  // Room for the largest digest OpenSSL supports, cut afterwards to the 32 bytes SHA-256 yields,
  // which makes 64 hex digits.
  std::string mac(EVP_MAX_MD_SIZE, '\0');
  unsigned int size = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytes_of(data), data.size(), bytes_of(mac), &size);
  mac.resize(size);
  return hex(mac);
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type keeps both table indexes in 0 to 15; a negative char would index before the
  // table. Byte 0xA7 gives digits[10] and digits[7], "a7".
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

bool equal_constant_time(std::string_view a, std::string_view b) {
  // The lengths must match first, because CRYPTO_memcmp reads the same count from both sides. Its
  // running time does not depend on where the contents differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_bytes(size_t count) {
  std::string out(count, '\0');
  // A failure throws, so the zero-filled buffer is never returned as if it were random.
  if (RAND_bytes(bytes_of(out), static_cast<int>(count)) != 1) throw ServiceError("RandomError", "no random bytes");
  return out;
}

std::string make_uuid4() {
  std::string b = random_bytes(16);
  // The high four bits of byte 6 hold the version and the top two of byte 8 the variant; the rest
  // stays random. A random 0x9C in byte 6 becomes 0x4C, so the third group starts with "4", and
  // the fourth starts with 8, 9, a or b.
  b[6] = static_cast<char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3F) | 0x80);
  const std::string h = hex(b);
  return h.substr(0, 8) + '-' + h.substr(8, 4) + '-' + h.substr(12, 4) + '-' + h.substr(16, 4) + '-' + h.substr(20);
}

std::string base64_encode(std::string_view bytes) {
  // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8.
  // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(bytes_of(out), bytes_of(bytes), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) envelope_error("bad Base64 length");
  // At most two "=" count as padding. In "A===" the checked part is "A=", so the extra sign is
  // rejected. The check is needed because EVP_DecodeBlock itself skips whitespace around the text.
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  for (char c : text.substr(0, text.size() - padding))
    if (!is_base64_char(c)) envelope_error("bad Base64 character");
  std::string out(text.size() / 4 * 3, '\0');
  // EVP_DecodeBlock counts padding bytes in its result.
  const int n = EVP_DecodeBlock(bytes_of(out), bytes_of(text), static_cast<int>(text.size()));
  if (n < 0) envelope_error("bad Base64 text");
  // "TQ==" decodes to n = 3, and taking off the 2 padding bytes leaves the single byte "M".
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

// GCM ciphertext is as long as the plaintext, so the 16 extra bytes are only headroom that the
// last resize removes. The caller must never use a nonce twice with the same key.
std::string aes256gcm_seal(std::string_view key, std::string_view nonce, std::string_view plaintext, std::string& tag) {
  CipherContext ctx = gcm_context(true, key, nonce);
  std::string out(plaintext.size() + 16, '\0');
  int n = 0, tail = 0;
  tag.assign(16, '\0');
  const bool ok =
      EVP_EncryptUpdate(ctx.get(), bytes_of(out), &n, bytes_of(plaintext), static_cast<int>(plaintext.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), bytes_of(out) + n, &tail) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, bytes_of(tag)) == 1;
  if (!ok) envelope_error("encryption failed");
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

std::string aes256gcm_open(std::string_view key, std::string_view nonce, std::string_view ciphertext,
                           std::string_view tag) {
  CipherContext ctx = gcm_context(false, key, nonce);
  if (tag.size() != 16) envelope_error("bad tag size");
  std::string out(ciphertext.size() + 16, '\0');
  // The control call takes a non-const pointer, so the tag is copied into a writable string.
  std::string expected(tag);
  int n = 0, tail = 0;
  if (EVP_DecryptUpdate(ctx.get(), bytes_of(out), &n, bytes_of(ciphertext), static_cast<int>(ciphertext.size())) != 1)
    envelope_error("decryption failed");
  // The expected tag must be in place before the final step, which then fails on a mismatch.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, bytes_of(expected)) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), bytes_of(out) + n, &tail) != 1)
    envelope_error("authentication tag mismatch");
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

}  // namespace qv::crypto
