// minisign signatures of downloaded files: the public key, the signature file and the check.
// Ed25519 over the whole file ("Ed") or over its BLAKE2b-512 digest ("ED"), with a global
// signature that binds the trusted comment to the file's signature.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "request.h"

namespace pernoka {

struct MinisignKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = false; // "ED": the signature covers the BLAKE2b-512 digest of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment; // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// The key from its base64 line ("RW…"), or from the key file's text with its comment line.
// Answers nothing for anything that is not an Ed25519 minisign key.
std::optional<MinisignKey> parse_minisign_key(std::string_view text);
// The four lines of a signature file; nothing when the text has another shape.
std::optional<MinisignSignature> parse_minisign_signature(std::string_view text);

// Checks the signature of the file's bytes; answers nothing when it holds, otherwise the reason
// (another key, a file signature that fails, a trusted comment that was changed).
std::optional<std::string> minisign_verify(const MinisignKey &key, const MinisignSignature &signature,
                                           const Bytes &file);

// Standard base64 (padding required); nothing on a character outside the alphabet.
std::optional<Bytes> base64_decode(std::string_view text);
std::string base64_encode(const Bytes &bytes);

} // namespace pernoka
