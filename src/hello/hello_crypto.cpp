/*
 * Derives Hello challenges and keys by hashing a fixed label with the input, and seals and opens
 * secrets with AES-256-GCM. Sealing and opening share one set-up step, so both treat a bad key or
 * a cipher that cannot be built as a CipherFailure. Failures of the later steps are reported
 * separately: sealing gives a SealFailure, opening gives nothing. Buffers that held secret
 * material are overwritten before they are dropped on those paths.
 */
#include "hello_crypto.h"

#include <limits>
#include <memory>
#include <string_view>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace pernoka {
namespace {

// Fixed for the life of every enrolment: changing either makes enrolled secrets unreadable.
constexpr std::string_view kChallengeLabel = "pernoka-hello-chal-1";
constexpr std::string_view kKeyLabel = "pernoka-hello-protect-v1";
static_assert(kChallengeLabel.size() == 20 && kKeyLabel.size() == 24);

constexpr std::size_t kTagSize = 16;

// Label and data are joined without a separator, which is unambiguous because each label has a
// fixed length. Different labels keep a challenge and a key apart even for equal data. The joined
// buffer may hold a signature, so it is cleansed after hashing.
Bytes sha256_of(std::string_view label, const std::uint8_t *data, std::size_t size) {
  Bytes input(label.begin(), label.end());
  input.insert(input.end(), data, data + size);
  Bytes out(SHA256_DIGEST_LENGTH);
  SHA256(input.data(), input.size(), out.data());
  OPENSSL_cleanse(input.data(), input.size());
  return out;
}

std::string openssl_error() {
  // Takes the oldest entry off this thread's error queue; with an empty queue only the library's
  // name is left to report.
  unsigned long code = ERR_get_error();
  if (code == 0) return "OpenSSL";
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<CipherFailure> init(Ctx &ctx, const Bytes &key, const std::array<std::uint8_t, 12> &nonce, bool encrypt) {
  if (!ctx || key.size() != 32) return CipherFailure{key.size() != 32 ? "ключ не 32 байта" : openssl_error()};
  auto fn = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  // The steps depend on each other: the cipher is chosen first, then the nonce length is set, and
  // only then are key and nonce loaded.
  if (fn(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      fn(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1) {
    return CipherFailure{openssl_error()};
  }
  return std::nullopt;
}

} // namespace

Bytes hello_challenge(const std::string &key_id) {
  return sha256_of(kChallengeLabel, reinterpret_cast<const std::uint8_t *>(key_id.data()), key_id.size());
}

Bytes hello_protection_key(const Bytes &signature) { return sha256_of(kKeyLabel, signature.data(), signature.size()); }

std::optional<Bytes> random_bytes(std::size_t count) {
  Bytes out(count);
  if (RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
  return out;
}

Bytes hmac_sha256(const Bytes &key, const Bytes &message) {
  // Sized for the largest digest OpenSSL offers, then cut to the length HMAC reports, 32 bytes for
  // SHA-256.
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(), &len);
  out.resize(len);
  return out;
}

std::variant<Bytes, CipherFailure, SealFailure> aes_gcm_seal(const Bytes &key, const std::array<std::uint8_t, 12> &nonce,
                                                             const Bytes &plain) {
  Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (auto failure = init(ctx, key, nonce, true)) return *failure;
  // OpenSSL takes the length as an int.
  if (plain.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - kTagSize)) return SealFailure{};
  // GCM keeps the length of the text, so a 5-byte secret gives 21 bytes with the tag starting at
  // offset 5.
  Bytes out(plain.size() + kTagSize);
  int len = 0, tail = 0;
  // The tag exists only after the final step, so it has to be fetched last.
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plain.data(), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out.data() + plain.size()) != 1) {
    wipe(out);
    return SealFailure{};
  }
  return out;
}

std::variant<std::optional<Bytes>, CipherFailure> aes_gcm_open(const Bytes &key, const std::array<std::uint8_t, 12> &nonce,
                                                               const Bytes &sealed) {
  Ctx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (auto failure = init(ctx, key, nonce, false)) return *failure;
  // Too short to hold a tag, so it cannot authenticate. Exactly 16 bytes passes on as an empty
  // ciphertext.
  if (sealed.size() < kTagSize) return std::optional<Bytes>{};
  const std::size_t size = sealed.size() - kTagSize;
  Bytes out(size);
  Bytes tag(sealed.end() - kTagSize, sealed.end());
  int len = 0, tail = 0;
  // The expected tag is set before the final step, which compares it. Until that succeeds the
  // decrypted bytes are unverified, so a failure wipes them and returns none.
  if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed.data(), static_cast<int>(size)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
    wipe(out);
    return std::optional<Bytes>{};
  }
  return std::optional<Bytes>(std::move(out));
}

// A plain fill of a buffer about to be dropped may be optimised away; OPENSSL_cleanse is not. The
// buffer ends up empty, so wiping twice does no harm.
void wipe(Bytes &bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

} // namespace pernoka
