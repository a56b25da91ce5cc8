#pragma once
// The envelope around every request to and answer from the translation proxy: the record as compact,
// ASCII-escaped JSON, sealed with AES-256-GCM (nonce | tag | ciphertext, standard Base64) under the SHA-256 of a
// shared secret, and signed with HMAC-SHA256 under the same secret.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "settings/provisioning.h"

namespace qv {

// First 32 hex digits of SHA-256(label "|" client id "|" salt); an empty salt is replaced by the default salt.
std::string derive_bootstrap_key(std::string_view label, std::string_view client_id, std::string_view salt,
                                 std::string_view default_salt);
// The provisioned client secret, else the bootstrap key; empty when neither can be made (nothing provisioned).
std::string get_comm_secret(const Provisioning& provisioning);

std::string make_signature(std::string_view text, std::string_view secret);
// First 16 hex digits of a new version-4 UUID.
std::string make_request_nonce();

// The record as it is encrypted: separators "," and ":", every non-ASCII character as \uXXXX.
std::string envelope_plaintext(const nlohmann::ordered_json& record);
// Seals under 12 fresh random nonce bytes; the second form takes the nonce.
std::string encrypt_payload(const nlohmann::ordered_json& record, std::string_view secret);
std::string encrypt_payload(const nlohmann::ordered_json& record, std::string_view secret, std::string_view gcm_nonce);
// Opens an envelope and returns its JSON object; throws ServiceError on bad Base64, a short blob, a tag mismatch,
// or a plaintext that is not a JSON object.
nlohmann::ordered_json decrypt_payload(std::string_view envelope, std::string_view secret);

}  // namespace qv
