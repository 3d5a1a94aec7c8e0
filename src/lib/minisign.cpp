/*
 * Parses minisign keys and signature files and checks a file's bytes against them with OpenSSL.
 * Both parsers split the text into lines, decode the base64 and cut the result at fixed offsets,
 * after its exact size has been tested. minisign_verify then compares the key ids, checks the
 * file's signature and last the global one, stopping at the first failure. Parsing proves nothing:
 * the trusted comment is just text until minisign_verify answers nothing.
 */
#include "minisign.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace pernoka {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// The views point into the caller's text, which must outlive them. Empty lines at the end are
// dropped, so a final line break adds no fifth line to a signature file; empty lines in between
// stay and count.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// The signature pointer must have 64 readable bytes. A failure inside OpenSSL answers false just
// as a mismatch does, so callers cannot tell them apart.
bool ed25519_verify(const std::array<std::uint8_t, 32> &public_key, const std::uint8_t *sig, const std::uint8_t *msg,
                    std::size_t len) {
  PKey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()),
           EVP_PKEY_free);
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!key || !ctx) return false;
  // No digest is named because Ed25519 does its own hashing; it also takes the message in one
  // call, with no update steps.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), sig, 64, msg, len) == 1;
}

std::optional<Bytes> blake2b512(const Bytes &data) {
  MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  Bytes out(64);
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 || len != 64) {
    return std::nullopt;
  }
  return out;
}

} // namespace

std::optional<Bytes> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  for (char c : text) {
    // EVP_DecodeBlock by itself skips blanks at the start and line ends at the close of the text;
    // this test refuses them first.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '=';
    if (!ok) return std::nullopt;
  }
  Bytes out(text.size() / 4 * 3);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as decoded zero bytes, so they are cut off here: "TQ==" gives n
  // = 3 and pad = 2, which leaves one byte.
  std::size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

std::string base64_encode(const Bytes &bytes) {
  // Four characters for each started group of three bytes, and one more for the terminator
  // EVP_EncodeBlock writes. One byte takes 5, and the resize below leaves 4.
  std::string out((bytes.size() + 2) / 3 * 4 + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<MinisignKey> parse_minisign_key(std::string_view text) {
  std::string_view line;
  for (std::string_view l : lines_of(text)) {
    l = trim(l);
    if (l.empty() || l.substr(0, kUntrusted.size()) == kUntrusted) continue;
    if (!line.empty()) return std::nullopt; // more than one key line
    line = l;
  }
  auto raw = base64_decode(line);
  // 42 bytes are 2 of algorithm, 8 of key id and 32 of key. A text without a key line decodes to
  // zero bytes and fails here too.
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return std::nullopt;
  MinisignKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.public_key.begin());
  return key;
}

std::optional<MinisignSignature> parse_minisign_signature(std::string_view text) {
  auto lines = lines_of(text);
  if (lines.size() != 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
      lines[2].substr(0, kTrusted.size()) != kTrusted) {
    return std::nullopt;
  }
  auto sig = base64_decode(trim(lines[1]));
  auto global = base64_decode(trim(lines[3]));
  // The file's signature is 2 + 8 + 64 = 74 bytes; the global one is a bare 64, with neither
  // algorithm nor key id.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) return std::nullopt;
  MinisignSignature out;
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
    out.prehashed = false;
  } else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
    out.prehashed = true;
  } else {
    return std::nullopt;
  }
  std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
  std::copy_n(sig->begin() + 10, 64, out.signature.begin());
  // Left untrimmed, since blanks at the end of the comment are part of what the global signature
  // covers.
  out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::copy_n(global->begin(), 64, out.global_signature.begin());
  return out;
}

std::optional<std::string> minisign_verify(const MinisignKey &key, const MinisignSignature &signature,
                                           const Bytes &file) {
  // Comparing ids first gives a wrong key its own message; a matching id alone proves nothing
  // about the file.
  if (key.key_id != signature.key_id) return "подпись сделана другим ключом";
  bool file_ok = false;
  if (signature.prehashed) {
    auto digest = blake2b512(file);
    if (!digest) return "не удалось вычислить хеш файла";
    file_ok = ed25519_verify(key.public_key, signature.signature.data(), digest->data(), digest->size());
  } else {
    file_ok = ed25519_verify(key.public_key, signature.signature.data(), file.data(), file.size());
  }
  if (!file_ok) return "подпись файла не сходится";
  // The global signature covers the 64 signature bytes followed directly by the comment without
  // its "trusted comment: " prefix, so a 20-byte comment makes an 84-byte message.
  Bytes global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verify(key.public_key, signature.global_signature.data(), global.data(), global.size())) {
    return "доверенный комментарий подписи изменён";
  }
  return std::nullopt;
}

} // namespace pernoka
