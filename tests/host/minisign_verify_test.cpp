// minisign checks against signatures made here with OpenSSL.
#include <gtest/gtest.h>

#include "lib/minisign.h"
#include "minisign_test_signer.h"

namespace pernoka {
namespace {

using test::Signer;

Bytes bytes_of(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Returns nullopt when the signature holds, otherwise the reason. The texts "key" and "signature"
// mark a parse failure, which keeps it apart from the verifier's own messages; if both texts are
// bad, "key" wins.
std::optional<std::string> check(const std::string &key_text, const std::string &sig_text, const Bytes &file) {
  auto key = parse_minisign_key(key_text);
  auto sig = parse_minisign_signature(sig_text);
  if (!key) return "key";
  if (!sig) return "signature";
  return minisign_verify(*key, *sig, file);
}

TEST(Minisign, VerifiesAndRefuses) {
  Signer signer, other;
  // With its own id this signer stands for a mismatch that shows in the id alone, before any
  // signature is looked at.
  other.key_id = {9, 9, 9, 9, 9, 9, 9, 9};
  const Bytes file = bytes_of("the new program\x01\x02");
  Bytes tampered = file;
  // Flips the lowest bit of the last byte, 0x02 to 0x03, so the length stays the same and only the
  // content differs.
  tampered.back() ^= 1;
  const std::string trusted = "timestamp:1700000000\tfile:pernoka.AppImage";
  const std::string hashed = signer.signature_text(file, true, trusted);
  const std::string legacy = signer.signature_text(file, false, trusted);
  std::string changed_comment = hashed;
  // The file's own signature still holds after this edit; only the second signature, which covers
  // the comment, can reveal it.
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
         // The impostor keeps the default id, so the id matches and the refusal has to come from
         // the signature check itself.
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
  // The search starts before the final newline and so finds the one ahead of the last line;
  // cutting there drops the second signature.
  std::string three_lines = good.substr(0, good.rfind('\n', good.size() - 2));
  std::string no_trusted = good;
  no_trusted.replace(no_trusted.find("trusted comment: "), 8, "comment:");
  // The last text has all four lines, but "AAAA" decodes to just 3 bytes, far short of the 74 and
  // 64 that real lines hold.
  for (const std::string &sig : {std::string(), three_lines, no_trusted, std::string("untrusted comment: x\nAAAA\ntrusted comment: c\nAAAA\n")}) {
    EXPECT_FALSE(parse_minisign_signature(sig)) << sig;
  }
  EXPECT_TRUE(parse_minisign_signature(good));
}

TEST(Base64, RoundTripsAndRefusesForeignCharacters) {
  // The lengths 0 to 4 go through each padding form: "a" gives "YQ==", "ab" gives "YWI=", "abc"
  // gives "YWJj" and "abcd" starts over with "YWJjZA==".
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
