// The pieces of the context generator, testable on small inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pernoka::gen {

using Bytes = std::vector<std::uint8_t>;

struct Asset {
  std::string key; // "/index.html", "/assets/…"
  Bytes raw;
  Bytes compressed;
  bool script = false;
};

// Every file below dist, keyed by its path with a leading "/", sorted by key in byte order.
std::vector<Asset> collect_assets(const std::filesystem::path &dist, int brotli_quality);

Bytes brotli_compress(const Bytes &raw, int quality);
// "'sha256-" + base64(sha256(bytes)) + "'"
std::string script_hash(const Bytes &raw);

// The policy text: directives joined by "; ", sources by single blanks.
std::string csp_text(const nlohmann::json &directives);

// The sorted grant keys ("plugin:fs|read_file") and how often each was granted, resolved from the
// capability's permission ids; throws on an unknown permission.
std::map<std::string, int> resolve_grants(const nlohmann::json &capability, const nlohmann::json &permissions);
// The opener's URL scope patterns named by the capability's permissions.
std::vector<std::string> opener_scope(const nlohmann::json &capability, const nlohmann::json &permissions);

// The C++ source of the generated context (asset bytes live in a separate blob file).
std::string render_source(const nlohmann::json &config, const std::vector<Asset> &assets,
                          const std::map<std::string, int> &grants, const std::vector<std::string> &scope,
                          const std::string &blob_symbol, const Bytes &default_icon);

} // namespace pernoka::gen
