/*
 * Checks the rules that turn a header value into a path in the vault: decoding, the refusal of bad
 * segments, joining onto the root and containment, along with the repair of ill-formed UTF-8. The
 * functions are called directly, without a dispatcher, and the roots are made-up names that need
 * not exist. The error texts are compared in full, so the order of the checks shows in which text
 * comes back.
 */
#include <gtest/gtest.h>

#include "lib/path_header.h"
#include "lib/utf8.h"
#include "vault/path_rules.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

// Decoding is over by the time a path gets here, so a percent sign is an ordinary character. Three
// dots are an ordinary name too, unlike one or two.
TEST(VaultPathRules, AcceptedPathsJoinOntoTheRoot) {
  const std::filesystem::path root = "/home/u/Vault";
  struct Case {
    const char *relative, *joined;
  } cases[] = {
      {"a.md", "/home/u/Vault/a.md"},
      {"Notes/Заметка.md", "/home/u/Vault/Notes/Заметка.md"},
      {".pernoka/tmp/1a47e90b-1.tmp", "/home/u/Vault/.pernoka/tmp/1a47e90b-1.tmp"},
      {"a b/+c%.md", "/home/u/Vault/a b/+c%.md"},
      {"...", "/home/u/Vault/..."},
  };
  for (const auto &c : cases) {
    auto r = resolve_in_vault(root, c.relative);
    ASSERT_TRUE(r) << c.relative << ": " << r.error;
    EXPECT_EQ(*r.value, c.joined);
  }
}

// A "." segment counts as an empty one. Messages about empty segments and about leaving the vault
// quote the whole path, while an invalid segment is quoted alone: "ok/a:b/c" is answered with
// "a:b".
TEST(VaultPathRules, RefusalsInTheirOrderAndWithTheirTexts) {
  struct Case {
    std::string relative, error;
  } cases[] = {
      {"", "пустой путь"},
      {"/etc/passwd", "путь должен быть относительным: /etc/passwd"},
      {"\\\\srv\\share", "путь должен быть относительным: \\\\srv\\share"},
      {"a//b", "пустой сегмент пути: a//b"},
      {"notes/", "пустой сегмент пути: notes/"},
      {"./a", "пустой сегмент пути: ./a"},
      {"a/./b", "пустой сегмент пути: a/./b"},
      {"..", "выход за пределы vault'а: .."},
      {"a/../../b", "выход за пределы vault'а: a/../../b"},
      {"C:/x", "недопустимый сегмент пути: C:"},
      {"a\\b", "недопустимый сегмент пути: a\\b"},
      {"ok/a:b/c", "недопустимый сегмент пути: a:b"},
      // The first failing segment decides: an empty one before a bad one.
      {"a//C:", "пустой сегмент пути: a//C:"},
      {"C:/../x", "недопустимый сегмент пути: C:"},
      // Control bytes, as a decoded %00 or %0A brings them.
      {std::string("a\0b.md", 6), "недопустимый сегмент пути: " + std::string("a\0b.md", 6)},
      {"a/line\nbreak.md", "недопустимый сегмент пути: line\nbreak.md"},
      {"del\x7f.md", "недопустимый сегмент пути: del\x7f.md"},
  };
  for (const auto &c : cases) {
    auto r = resolve_in_vault("/v", c.relative);
    EXPECT_FALSE(r) << c.relative;
    EXPECT_EQ(r.error, c.error) << c.relative;
  }

  // The joined path must stay below the system's limit (4,096 bytes with its NUL); a longer one is
  // refused by its length before its segments are read, even when one of them is bad.
  std::string many;
  // 200,000 bytes of good segments before the bad one; the answer names the length, so the ".." at
  // the end was not what decided.
  for (int i = 0; i < 100'000; ++i) many += "a/";
  many += "..";
  EXPECT_EQ(resolve_in_vault("/v", many).error, "путь длиннее 4095 байт");
  // The root "/v" and the separator add 3 bytes: 4093 + 3 = 4096 is one too many, while 4092 + 3 =
  // 4095 just fits.
  EXPECT_EQ(resolve_in_vault("/v", std::string(4093, 'x')).error, "путь длиннее 4095 байт");
  auto longest = resolve_in_vault("/v", std::string(4092, 'x'));
  ASSERT_TRUE(longest) << longest.error;
  EXPECT_EQ(longest.value->native().size(), 4095u);
}

// A plus sign stays a plus, unlike in form encoding, and hex digits may be of either case. Errors
// quote the value as it was sent, not the decoded bytes. "%C3%28" has readable escapes but fails
// as UTF-8, because C3 needs a continuation byte and 28 is "(".
TEST(VaultPathHeader, Decoding) {
  struct Case {
    std::string value;
    bool ok;
    std::string text; // the decoded text or the error
  } cases[] = {
      {"", true, ""},
      {"a%2Fb.md", true, "a/b.md"},
      {"%D0%97%D0%B0%D0%BC%D0%B5%D1%82%D0%BA%D0%B0.md", true, "Заметка.md"},
      {"a+b", true, "a+b"},
      {"a%2Bb", true, "a+b"},
      {"%2b%2B", true, "++"},
      {"a%00b", true, std::string("a\0b", 3)},
      {"a%4", false, "обрезанная последовательность в пути: a%4"},
      {"%", false, "обрезанная последовательность в пути: %"},
      {"x%zz", false, "нечитаемая последовательность в пути: x%zz"},
      {"%4g", false, "нечитаемая последовательность в пути: %4g"},
      {"%C3%28", false, "путь не в UTF-8: %C3%28"},
      {"%ED%A0%80", false, "путь не в UTF-8: %ED%A0%80"}, // an encoded surrogate
  };
  for (const auto &c : cases) {
    auto r = decode_path_header(c.value);
    EXPECT_EQ(bool(r), c.ok) << c.value;
    EXPECT_EQ(r ? *r.value : r.error, c.text) << c.value;
  }
}

TEST(VaultPathHeader, HeaderMustBePresentAndPrintable) {
  using test::raw_request;
  const std::string missing = "в запросе нет заголовка x-vault-path";
  EXPECT_EQ(path_header(raw_request("vault_write_atomic", {}, "x"), kVaultPathHeader).error, missing);
  // A control byte, raw UTF-8 or DEL makes the value count as absent, so a name outside ASCII has
  // to arrive percent-encoded. Tab is the exception checked below.
  for (std::string value : {std::string("a\x01.md"), std::string("Заметка.md"), std::string("a\x7f")}) {
    EXPECT_EQ(path_header(raw_request("vault_write_atomic", {{"X-Vault-Path", value}}, "x"), kVaultPathHeader).error,
              missing);
  }
  auto tab = path_header(raw_request("vault_write_atomic", {{"x-vault-path", "a\tb"}}, "x"), kVaultPathHeader);
  ASSERT_TRUE(tab);
  EXPECT_EQ(*tab.value, "a\tb");
}

TEST(VaultText, LossyUtf8ReplacesEachIllFormedPart) {
  EXPECT_EQ(lossy_utf8("Заметка"), "Заметка");
  // Split because "b" is a hex digit and would otherwise become part of the escape.
  EXPECT_EQ(lossy_utf8("a\xff" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD");               // a cut sequence is one replacement
  // Only C3 is replaced; the byte 28 after it is a valid "(" and must not be swallowed.
  EXPECT_EQ(lossy_utf8("\xC3\x28"), "\xEF\xBF\xBD(");
}

TEST(VaultContainment, ComponentWise) {
  EXPECT_TRUE(is_within("/v", "/v"));
  EXPECT_TRUE(is_within("/v/a/b", "/v"));
  // A comparison of plain text would accept this one, since "/vault" begins with "/v".
  EXPECT_FALSE(is_within("/vault", "/v"));
  EXPECT_FALSE(is_within("/", "/v"));
  EXPECT_TRUE(is_within("/anything", "/"));
}

} // namespace
} // namespace pernoka
