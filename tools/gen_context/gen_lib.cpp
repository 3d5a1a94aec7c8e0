/*
 * Turns the configuration, a capability with its permissions and the built page into the C++
 * source of a context. collect_assets reads, compresses and sorts the page's files, and
 * render_source writes a table that points into one blob of their compressed bytes. The offsets in
 * that table hold only if the caller joins the bytes in the order of the same asset list. Grants
 * and URL scopes are resolved from permission ids beforehand and passed in. Problems are reported
 * as exceptions, and no function here writes a file.
 */
#include "gen_lib.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace pernoka::gen {
namespace fs = std::filesystem;

namespace {

// Throws when the file cannot be opened; an empty file gives an empty vector.
Bytes read_file(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A C++ string literal of arbitrary UTF-8 text.
std::string literal(const std::string &s) {
  std::string out = "\"";
  // The byte must be unsigned: as a negative char, a UTF-8 byte from 0x80 up would pass the test
  // for control characters below.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      // Always three octal digits, where such an escape ends. A line feed followed by "1" becomes
      // \0121 and still reads as two characters, while a hex escape would take in following hex
      // digits.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  // Break "??" trigraph-like runs harmlessly by leaving them: C++20 has no trigraphs.
  return out + "\"";
}

// The result refers into permissions, which must outlive it.
const nlohmann::json &permission(const nlohmann::json &permissions, const std::string &id) {
  auto it = permissions.find(id);
  if (it == permissions.end()) throw std::runtime_error("unknown permission " + id);
  return *it;
}

} // namespace

Bytes brotli_compress(const Bytes &raw, int quality) {
  // The bound is 0 when it does not fit the size type, hence the fallback. size goes into the
  // encoder as the room available and comes back as the length used, so the buffer is cut to it
  // afterwards.
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  if (size == 0) size = raw.size() + 1024;
  Bytes out(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(), raw.data(), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string script_hash(const Bytes &raw) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(raw.data(), raw.size(), digest);
  // The 32 bytes of the digest become 44 base64 characters and a closing zero, which fit into 64;
  // n leaves the zero out. The quotes around the result belong to the syntax of a policy.
  unsigned char b64[64] = {};
  int n = EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char *>(b64), static_cast<std::size_t>(n)) + "'";
}

std::vector<Asset> collect_assets(const fs::path &dist, int brotli_quality) {
  std::vector<Asset> assets;
  if (!fs::is_directory(dist)) throw std::runtime_error("no built page at " + dist.string());
  for (const auto &entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    std::string rel = fs::relative(entry.path(), dist).generic_string();
    // Looks at the start of the whole relative path: ".stamp" is skipped, "assets/.x" is kept.
    if (rel.empty() || rel[0] == '.') continue; // build stamps and the like
    Asset a;
    a.key = "/" + rel;
    a.raw = read_file(entry.path());
    a.compressed = brotli_compress(a.raw, brotli_quality);
    auto ext = entry.path().extension().string();
    a.script = ext == ".js" || ext == ".mjs";
    assets.push_back(std::move(a));
  }
  // Folders are walked in no fixed order; without sorting, the same page could give a different
  // blob and different offsets on each build.
  std::sort(assets.begin(), assets.end(), [](const Asset &x, const Asset &y) { return x.key < y.key; });
  return assets;
}

// Each directive is a list that starts with its name: [["img-src", "'self'", "data:"],
// ["font-src", "'self'"]] gives "img-src 'self' data:; font-src 'self'".
std::string csp_text(const nlohmann::json &directives) {
  std::string out;
  for (const auto &d : directives) {
    if (!out.empty()) out += "; ";
    bool first = true;
    for (const auto &part : d) {
      if (!first) out += ' ';
      out += part.get<std::string>();
      first = false;
    }
  }
  return out;
}

std::map<std::string, int> resolve_grants(const nlohmann::json &capability, const nlohmann::json &permissions) {
  std::map<std::string, int> keys;
  for (const auto &id : capability.at("permissions")) {
    const auto &p = permission(permissions, id.get<std::string>());
    const std::string facility = p.at("facility").get<std::string>();
    // Two permissions that both allow read_file of fs leave one key with the count 2.
    for (const auto &cmd : p.at("commands")) keys["plugin:" + facility + "|" + cmd.get<std::string>()] += 1;
  }
  return keys;
}

std::vector<std::string> opener_scope(const nlohmann::json &capability, const nlohmann::json &permissions) {
  std::vector<std::string> out;
  for (const auto &id : capability.at("permissions")) {
    const auto &p = permission(permissions, id.get<std::string>());
    // A permission of another facility, or one without a scope, adds nothing. Patterns keep the
    // capability's order, and repeated ones stay.
    if (p.at("facility") != "opener" || !p.contains("scope")) continue;
    for (const auto &entry : p.at("scope").at("allow")) out.push_back(entry.at("url").get<std::string>());
  }
  return out;
}

std::string render_source(const nlohmann::json &config, const std::vector<Asset> &assets,
                          const std::map<std::string, int> &grants, const std::vector<std::string> &scope,
                          const std::string &blob_symbol, const Bytes &default_icon) {
  std::ostringstream s;
  s << "// Generated at build time from the configuration, the capability and the built page.\n"
    << "#include \"generated_context.h\"\n\n"
    << "extern \"C\" const unsigned char " << blob_symbol << "[];\n\n"
    << "namespace pernoka::generated {\n\n";
  // The JSON is dumped on one line with sorted keys, so an equal configuration gives equal source
  // text.
  s << "const char *const kConfigJson = " << literal(config.dump()) << ";\n";
  s << "const char *const kCsp = " << literal(csp_text(config.at("app").at("security").at("csp"))) << ";\n\n";

  s << "const GenAsset kAssets[] = {\n";
  // offset is the sum of the compressed sizes so far: files of 100 and 40 bytes start at 0 and
  // 100, and a third would start at 140.
  std::size_t offset = 0, scripts = 0;
  for (const auto &a : assets) {
    s << "  {" << literal(a.key) << ", " << blob_symbol << " + " << offset << ", " << a.compressed.size() << ", "
      << a.raw.size() << "},\n";
    offset += a.compressed.size();
    if (a.script) ++scripts;
  }
  // C++ allows no array without elements, so an empty list gets one filler entry while its count
  // stays 0. Readers must go by the count; the hashes, the scope and the icon below do the same.
  if (assets.empty()) s << "  {\"\", nullptr, 0, 0},\n";
  s << "};\nconst std::size_t kAssetCount = " << assets.size() << ";\n\n";

  // The hashes are taken from the raw bytes, since a browser compares a script after decompressing
  // it.
  s << "const char *const kScriptHashes[] = {\n";
  for (const auto &a : assets)
    if (a.script) s << "  " << literal(script_hash(a.raw)) << ",\n";
  if (scripts == 0) s << "  \"\",\n";
  s << "};\nconst std::size_t kScriptHashCount = " << scripts << ";\n\n";

  s << "// Pages and the hashes of their inline scripts (the host page has none).\n"
    << "const GenPage kPages[] = {{\"/index.html\", nullptr, 0}};\n"
    << "const std::size_t kPageCount = 1;\n\n";

  s << "const GenGrant kGrants[] = {\n";
  for (const auto &[key, count] : grants) s << "  {" << literal(key) << ", \"main\", true, " << count << "},\n";
  s << "};\nconst std::size_t kGrantCount = " << grants.size() << ";\n\n";

  s << "const char *const kOpenerScope[] = {\n";
  for (const auto &p : scope) s << "  " << literal(p) << ",\n";
  if (scope.empty()) s << "  \"\",\n";
  s << "};\nconst std::size_t kOpenerScopeCount = " << scope.size() << ";\n\n";
  s << "const unsigned char kDefaultIcon[] = {";
  // Without the cast a byte would be printed as a character. A line break comes before every 32nd
  // number, and the comma after the last one is allowed.
  for (std::size_t i = 0; i < default_icon.size(); ++i) s << (i % 32 == 0 ? "\n  " : "") << int(default_icon[i]) << ",";
  if (default_icon.empty()) s << "0";
  s << "\n};\nconst std::size_t kDefaultIconSize = " << default_icon.size() << ";\n\n";
  s << "} // namespace pernoka::generated\n";
  return s.str();
}

} // namespace pernoka::gen
