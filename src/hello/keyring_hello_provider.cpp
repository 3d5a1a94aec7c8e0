/*
 * Keeps a random 32-byte key per credential as hex text in the secret store and signs a challenge
 * with HMAC-SHA-256 under it. The same stored key and challenge give the same signature, which is
 * what lets an unlock reach the key used at enrolment.
 */
#include "keyring_hello_provider.h"

#include "hello_crypto.h"

namespace pernoka {
namespace {

constexpr std::size_t kKeySize = 32;

std::string to_hex(const Bytes &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Accepts exactly 64 lowercase digits, the form to_hex writes; "0a" yields 10, while "0A" is
// rejected.
std::optional<Bytes> from_hex(const std::string &text) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (text.size() != kKeySize * 2) return std::nullopt;
  Bytes out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return out;
}

void wipe_text(std::string &text) {
  for (auto &c : text) c = '\0';
  text.clear();
}

} // namespace

bool KeyringHelloProvider::available() {
  try {
    return store_ && store_->reachable();
  } catch (...) {
    return false;
  }
}

bool KeyringHelloProvider::enrolled(const std::string &credential) {
  try {
    auto stored = store_->get(credential);
    if (!stored) return false;
    // Parsed only to see whether sign could use it, so the user is not asked about a malformed
    // entry.
    auto parsed = from_hex(*stored);
    wipe_text(*stored);
    if (!parsed) return false;
    wipe(*parsed);
    return true;
  } catch (...) {
    return false;
  }
}

HelloSignature KeyringHelloProvider::sign(const std::string &credential, const Bytes &challenge, bool create) {
  try {
    Bytes key;
    if (create) {
      auto fresh = random_bytes(kKeySize);
      if (!fresh) return HelloSignature::failed("нет случайных байтов");
      key = std::move(*fresh);
      std::string hex = to_hex(key);
      // Stored before signing: if the store throws, no signature is returned for a key that was
      // not kept.
      store_->set(credential, hex);
      wipe_text(hex);
    } else {
      auto stored = store_->get(credential);
      if (!stored) return HelloSignature::not_confirmed();
      auto parsed = from_hex(*stored);
      wipe_text(*stored);
      // A malformed entry is treated like a missing one, so the unlock ends with nothing and not
      // with an error.
      if (!parsed) return HelloSignature::not_confirmed();
      key = std::move(*parsed);
    }
    Bytes signature = hmac_sha256(key, challenge);
    wipe(key);
    return HelloSignature::signed_with(std::move(signature));
  } catch (const SecretStoreError &e) {
    return HelloSignature::failed(e.what());
  }
}

// Store errors pass through to hello_remove_secret, which swallows them.
void KeyringHelloProvider::remove(const std::string &credential) { store_->remove(credential); }

} // namespace pernoka
