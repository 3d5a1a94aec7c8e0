// minisign checks against signatures made here with OpenSSL.
#include <gtest/gtest.h>

#include <memory>

#include <openssl/evp.h>

#include "lib/minisign.h"

namespace pernoka {
namespace {

struct Signer {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  Bytes key_id{1, 2, 3, 4, 5, 6, 7, 8};

  Signer() {
    EVP_PKEY *raw = nullptr;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &raw);
    EVP_PKEY_CTX_free(ctx);
    key.reset(raw);
  }

  Bytes sign(const Bytes &msg) const {
    Bytes sig(64);
    std::size_t len = sig.size();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(ctx, sig.data(), &len, msg.data(), msg.size());
    EVP_MD_CTX_free(ctx);
    return sig;
  }

  std::string public_text() const {
    Bytes pk(32);
    std::size_t len = pk.size();
    EVP_PKEY_get_raw_public_key(key.get(), pk.data(), &len);
    Bytes raw{'E', 'd'};
    raw.insert(raw.end(), key_id.begin(), key_id.end());
    raw.insert(raw.end(), pk.begin(), pk.end());
    return "untrusted comment: minisign public key\n" + base64_encode(raw) + "\n";
  }

  // A signature file; "ED" signs the BLAKE2b-512 digest, "Ed" the file itself.
  std::string signature_text(const Bytes &file, bool prehash, const std::string &trusted) const {
    Bytes msg = file;
    if (prehash) {
      msg.assign(64, 0);
      unsigned int n = 0;
      EVP_Digest(file.data(), file.size(), msg.data(), &n, EVP_blake2b512(), nullptr);
    }
    Bytes sig = sign(msg);
    Bytes line{'E', static_cast<std::uint8_t>(prehash ? 'D' : 'd')};
    line.insert(line.end(), key_id.begin(), key_id.end());
    line.insert(line.end(), sig.begin(), sig.end());
    Bytes global = sig;
    global.insert(global.end(), trusted.begin(), trusted.end());
    return "untrusted comment: signature from a test key\n" + base64_encode(line) + "\ntrusted comment: " + trusted +
           "\n" + base64_encode(sign(global)) + "\n";
  }
};

Bytes bytes_of(const std::string &s) { return Bytes(s.begin(), s.end()); }

std::optional<std::string> check(const std::string &key_text, const std::string &sig_text, const Bytes &file) {
  auto key = parse_minisign_key(key_text);
  auto sig = parse_minisign_signature(sig_text);
  if (!key) return "key";
  if (!sig) return "signature";
  return minisign_verify(*key, *sig, file);
}

TEST(Minisign, VerifiesAndRefuses) {
  Signer signer, other;
  other.key_id = {9, 9, 9, 9, 9, 9, 9, 9};
  const Bytes file = bytes_of("the new program\x01\x02");
  Bytes tampered = file;
  tampered.back() ^= 1;
  const std::string trusted = "timestamp:1700000000\tfile:pernoka.AppImage";
  const std::string hashed = signer.signature_text(file, true, trusted);
  const std::string legacy = signer.signature_text(file, false, trusted);
  std::string changed_comment = hashed;
  changed_comment.replace(changed_comment.find("file:"), 5, "fyle:");

  struct Case {
    const char *name;
    std::string key, sig;
    Bytes file;
    bool good;
  } cases[] = {
      {"prehashed", signer.public_text(), hashed, file, true},
      {"legacy", signer.public_text(), legacy, file, true},
      {"key line only", signer.public_text().substr(signer.public_text().find('\n') + 1), hashed, file, true},
      {"tampered file", signer.public_text(), hashed, tampered, false},
      {"tampered file, legacy", signer.public_text(), legacy, tampered, false},
      {"tampered trusted comment", signer.public_text(), changed_comment, file, false},
      {"other key id", other.public_text(), hashed, file, false},
      {"same id, other key", [&] {
         Signer impostor;
         return impostor.public_text();
       }(), hashed, file, false},
  };
  for (const auto &c : cases) {
    auto result = check(c.key, c.sig, c.file);
    EXPECT_EQ(!result.has_value(), c.good) << c.name << ": " << result.value_or("");
  }
  EXPECT_EQ(check(other.public_text(), hashed, file), "подпись сделана другим ключом");
}

TEST(Minisign, RefusesMalformedTexts) {
  Signer signer;
  const Bytes file = bytes_of("x");
  const std::string good = signer.signature_text(file, true, "c");
  for (const char *key : {"", "RWQ", "not base64 at all!", "untrusted comment: only a comment\n"}) {
    EXPECT_FALSE(parse_minisign_key(key)) << key;
  }
  std::string three_lines = good.substr(0, good.rfind('\n', good.size() - 2));
  std::string no_trusted = good;
  no_trusted.replace(no_trusted.find("trusted comment: "), 8, "comment:");
  for (const std::string &sig : {std::string(), three_lines, no_trusted, std::string("untrusted comment: x\nAAAA\ntrusted comment: c\nAAAA\n")}) {
    EXPECT_FALSE(parse_minisign_signature(sig)) << sig;
  }
  EXPECT_TRUE(parse_minisign_signature(good));
}

TEST(Base64, RoundTripsAndRefusesForeignCharacters) {
  for (std::string s : {"", "a", "ab", "abc", "abcd"}) {
    auto back = base64_decode(base64_encode(bytes_of(s)));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, bytes_of(s));
  }
  EXPECT_FALSE(base64_decode("ab$="));
  EXPECT_FALSE(base64_decode("abc"));
}

} // namespace
} // namespace pernoka
