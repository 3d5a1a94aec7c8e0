// The cryptography of Hello secrets: the challenge a credential signs, the protection key made
// from its signature, AES-256-GCM sealing, random bytes and HMAC-SHA-256 (OpenSSL).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>

#include "lib/request.h"

namespace pernoka {

// SHA-256 of the 20-byte challenge label and the key id's UTF-8 bytes.
Bytes hello_challenge(const std::string &key_id);
// SHA-256 of the 24-byte key label and the signature.
Bytes hello_protection_key(const Bytes &signature);

// Random bytes from the system's generator; nothing when it fails.
std::optional<Bytes> random_bytes(std::size_t count);
Bytes hmac_sha256(const Bytes &key, const Bytes &message);

struct CipherFailure {
  std::string text; // the reason, for "не удалось построить шифр: {error}"
};
// The cipher was built but encrypting failed ("не удалось зашифровать секрет").
struct SealFailure {};
// Ciphertext followed by the 16-byte tag; no associated data.
std::variant<Bytes, CipherFailure, SealFailure> aes_gcm_seal(const Bytes &key, const std::array<std::uint8_t, 12> &nonce,
                                                const Bytes &plain);
// The plain bytes, nothing when the tag does not authenticate (the key is another one).
std::variant<std::optional<Bytes>, CipherFailure> aes_gcm_open(const Bytes &key, const std::array<std::uint8_t, 12> &nonce,
                                                               const Bytes &sealed);

// Overwrites a buffer that held secret bytes.
void wipe(Bytes &bytes);

} // namespace pernoka
