/*
 * encrypt_payload and decrypt_payload mirror each other: both hash the secret into the AES key and
 * rely on the same fixed offsets, nonce at 0, tag at 12 and ciphertext at 28, so they must change
 * together. Signing is a separate step that encryption does not perform.
 */
#include "translation/envelope.h"

#include "translation/bounded_json.h"
#include "translation/crypto.h"
#include "translation/service_error.h"

namespace qv {
namespace {

constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;

}  // namespace

std::string derive_bootstrap_key(std::string_view label, std::string_view client_id, std::string_view salt,
                                 std::string_view default_salt) {
  std::string input(label);
  input += '|';
  input += client_id;
  input += '|';
  input += salt.empty() ? default_salt : salt;
  // The result is 32 characters of hex text, not raw key bytes; used as the secret, it is hashed
  // again into the AES key.
  return crypto::sha256_hex(input).substr(0, 32);
}

std::string get_comm_secret(const Provisioning& p) {
  if (!p.proxy_client_secret.empty()) return p.proxy_client_secret;
  // A label and at least one salt are required, while an empty client id is accepted.
  if (p.proxy_bootstrap_label.empty() || (p.proxy_bootstrap_salt.empty() && p.proxy_default_salt.empty())) return {};
  return derive_bootstrap_key(p.proxy_bootstrap_label, p.proxy_client_id, p.proxy_bootstrap_salt, p.proxy_default_salt);
}

std::string make_signature(std::string_view text, std::string_view secret) {
  return crypto::hmac_sha256_hex(secret, text);
}

std::string make_request_nonce() {
  std::string uuid = crypto::make_uuid4();
  std::erase(uuid, '-');
  return uuid.substr(0, 16);
}

std::string envelope_plaintext(const nlohmann::ordered_json& record) {
  // No indentation, ASCII escapes on. Invalid UTF-8 is replaced with U+FFFD, where the default
  // handler would throw.
  return record.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

std::string encrypt_payload(const nlohmann::ordered_json& record, std::string_view secret) {
  return encrypt_payload(record, secret, crypto::random_bytes(NONCE_SIZE));
}

std::string encrypt_payload(const nlohmann::ordered_json& record, std::string_view secret, std::string_view gcm_nonce) {
  std::string tag;
  const std::string ciphertext =
      crypto::aes256gcm_seal(crypto::sha256(secret), gcm_nonce, envelope_plaintext(record), tag);
  return crypto::base64_encode(std::string(gcm_nonce) + tag + ciphertext);
}

nlohmann::ordered_json decrypt_payload(std::string_view envelope, std::string_view secret) {
  const std::string blob = crypto::base64_decode(envelope);
  // 28 bytes is the minimum, with an empty ciphertext; on anything shorter the slices below would
  // throw std::out_of_range or yield a short tag.
  if (blob.size() < NONCE_SIZE + TAG_SIZE) throw ServiceError("EnvelopeError", "envelope too short");
  const std::string_view view(blob);
  const std::string plaintext =
      crypto::aes256gcm_open(crypto::sha256(secret), view.substr(0, NONCE_SIZE), view.substr(NONCE_SIZE + TAG_SIZE),
                             view.substr(NONCE_SIZE, TAG_SIZE));
  const nlohmann::ordered_json record = parse_bounded_json(plaintext);
  if (!record.is_object()) throw ServiceError("FormatError", "envelope record is not a JSON object");
  return record;
}

}  // namespace qv
