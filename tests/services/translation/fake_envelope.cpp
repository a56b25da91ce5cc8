/*
 * Seals, opens and signs the proxy's messages. The secret is used in two ways: its text is the
 * HMAC key as it stands, while its SHA-256 digest is the AES key. seal and open must agree on the
 * byte layout, 12 bytes of nonce, 16 of tag, then the ciphertext, and both go through the Base64
 * helpers.
 */
#include "fake_envelope.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdio>
#include <memory>

namespace qv::fake {
namespace {

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
const auto* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string to_hex(const unsigned char* data, size_t size) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", data[i]);
    out += two;
  }
  return out;
}

// The digest is 32 raw bytes that may include zeros, so the string is built with an explicit
// length.
std::string sha256_raw(const std::string& text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(bytes(text), text.size(), digest);
  return std::string(reinterpret_cast<char*>(digest), sizeof digest);
}

std::string base64(const std::string& raw) {
  // Each started group of 3 bytes takes 4 characters, and EVP_EncodeBlock also writes a closing
  // NUL: 28 bytes need 40 + 1, and the resize drops the NUL.
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  out.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(raw),
                                                 static_cast<int>(raw.size()))));
  return out;
}

std::optional<std::string> unbase64(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes(text), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" reports 3, and taking off 2
  // leaves the single byte "A".
  out.resize(static_cast<size_t>(n) - (text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0));
  return out;
}

}  // namespace

std::string bootstrap_key(const std::string& label, const std::string& client_id, const std::string& salt,
                          const std::string& default_salt) {
  const std::string digest = sha256_raw(label + "|" + client_id + "|" + (salt.empty() ? default_salt : salt));
  // Half of the 64 digits are kept, and the key is used as this text, not turned back into bytes.
  return to_hex(bytes(digest), digest.size()).substr(0, 32);
}

std::string hmac_hex(const std::string& secret, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), bytes(text), text.size(), mac, &size);
  return to_hex(mac, size);
}

std::string seal(const std::string& plaintext, const std::string& secret) {
  const std::string key = sha256_raw(secret);
  // A nonce is drawn for each call because GCM must not use one twice under the same key; equal
  // plaintexts therefore give different envelopes.
  std::string nonce(12, '\0'), tag(16, '\0'), out(plaintext.size() + 16, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), 12);
  Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0, total = 0;
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce));
  EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, bytes(plaintext),
                    static_cast<int>(plaintext.size()));
  total = n;
  EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &n);
  out.resize(static_cast<size_t>(total + n));
  // The tag exists only once EncryptFinal has run, so this cannot move up.
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag.data());
  return base64(nonce + tag + out);
}

std::optional<std::string> open(const std::string& envelope, const std::string& secret) {
  const auto blob = unbase64(envelope);
  // 28 is nonce plus tag; a blob of just that length is a sealed empty text.
  if (!blob || blob->size() < 28) return std::nullopt;
  const std::string key = sha256_raw(secret), nonce = blob->substr(0, 12), cipher = blob->substr(28);
  std::string tag = blob->substr(12, 16), out(cipher.size() + 16, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int n = 0, total = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce));
  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, bytes(cipher),
                    static_cast<int>(cipher.size()));
  total = n;
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag.data());
  // DecryptUpdate has already written plaintext that nothing has vouched for. The tag, set just
  // before, is compared only here, so `out` must not be used unless this succeeds.
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &n) != 1)
    return std::nullopt;
  out.resize(static_cast<size_t>(total + n));
  return out;
}

}  // namespace qv::fake
