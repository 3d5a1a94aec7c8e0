/*
 * Turns the constants generated at build time into the application context and answers lookups
 * over them. build_app_context parses the embedded JSON, and a missing required field or a
 * malformed constant throws, so no half-filled context is returned. Pages stay compressed until an
 * asset is asked for, and their script hashes are joined into the policy on request. Grant checks
 * read the generated tables directly, so GrantTable holds no data of its own; the same glob
 * matcher serves window labels and opener URLs.
 */
#include "app_context.h"

#include <algorithm>
#include <stdexcept>

#include <brotli/decode.h>

#include "generated_context.h"

namespace pernoka {
namespace g = generated;

namespace {

// Binary search, so kAssets must be sorted by key in plain byte order; an entry out of place could
// be missed. lower_bound gives the first key not less than the wanted one, hence the equality test
// after it.
const g::GenAsset *find_asset(std::string_view key) {
  const g::GenAsset *begin = g::kAssets, *end = g::kAssets + g::kAssetCount;
  auto it = std::lower_bound(begin, end, key, [](const g::GenAsset &a, std::string_view k) { return a.key < k; });
  if (it == end || std::string_view(it->key) != key) return nullptr;
  return it;
}

// Needs kGrants sorted by key, as with the assets. If a key stood there twice, only its first
// entry would be found.
const g::GenGrant *find_grant(std::string_view key) {
  const g::GenGrant *begin = g::kGrants, *end = g::kGrants + g::kGrantCount;
  auto it = std::lower_bound(begin, end, key, [](const g::GenGrant &a, std::string_view k) { return a.key < k; });
  if (it == end || std::string_view(it->key) != key) return nullptr;
  return it;
}

class EmbeddedAssets final : public AssetProvider {
 public:
  std::optional<Bytes> get(std::string_view key) const override {
    const g::GenAsset *a = find_asset(key);
    if (!a) return std::nullopt;
    Bytes out(a->raw_size);
    // In and out value: the decoder reads it as the buffer's capacity and leaves the number of
    // bytes written. A stream longer than raw_size fails in the decoder, a shorter one by the
    // comparison.
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(a->size, a->data, &size, out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != a->raw_size) {
      // Damage throws, so that an empty optional keeps the single meaning "no such key".
      throw std::runtime_error("damaged embedded asset " + std::string(key));
    }
    return out;
  }

  std::vector<std::string> script_hashes(std::string_view page_key) const override {
    std::vector<std::string> out(g::kScriptHashes, g::kScriptHashes + g::kScriptHashCount);
    for (std::size_t i = 0; i < g::kPageCount; ++i) {
      // A page without an entry of its own still gets the global hashes.
      if (page_key == g::kPages[i].key) out.insert(out.end(), g::kPages[i].hashes, g::kPages[i].hashes + g::kPages[i].count);
    }
    return out;
  }

  std::vector<std::string> keys() const override {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < g::kAssetCount; ++i) out.emplace_back(g::kAssets[i].key);
    return out;
  }
};

// Fields read with at() are required and throw when absent; those read with value() fall back to
// the default given here.
WindowConfig window_from(const Json &w) {
  WindowConfig c;
  c.label = w.at("label");
  c.create = w.value("create", true);
  c.url = w.at("url");
  c.title = w.at("title");
  c.width = w.at("width");
  c.height = w.at("height");
  c.min_width = w.value("minWidth", 0);
  c.min_height = w.value("minHeight", 0);
  c.center = w.value("center", false);
  c.visible = w.value("visible", true);
  c.drag_drop_enabled = w.value("dragDropEnabled", true);
  const auto &bg = w.at("backgroundColor");
  // at(i) throws when the colour has fewer than four channels; further elements are ignored.
  for (std::size_t i = 0; i < 4; ++i) c.background[i] = bg.at(i).get<std::uint8_t>();
  c.decorations = w.value("decorations", true);
  c.resizable = w.value("resizable", true);
  c.maximizable = w.value("maximizable", true);
  c.minimizable = w.value("minimizable", true);
  c.closable = w.value("closable", true);
  c.shadow = w.value("shadow", true);
  return c;
}

void parse_version(PackageInfo &p) {
  // Text after the third number is ignored: "1.2.3-beta" gives 1, 2, 3, while "1.2" fills only two
  // numbers and throws.
  if (std::sscanf(p.version.c_str(), "%d.%d.%d", &p.major, &p.minor, &p.patch) != 3) {
    throw std::runtime_error("the package version does not parse: " + p.version);
  }
}

// The default window icon: 16 × 16 RGBA, the brand mark rendered at build time.
WindowIcon default_icon() {
  WindowIcon icon{16, 16, std::vector<std::uint8_t>(g::kDefaultIcon, g::kDefaultIcon + g::kDefaultIconSize)};
  if (icon.rgba.size() != 16u * 16u * 4u) throw std::runtime_error("the default window icon is not 16 × 16 RGBA");
  return icon;
}

} // namespace

// Walks both strings once and remembers only the latest "*" and where its run began. For "a*c"
// against "abbc" the star first takes nothing, then "b", then "bb", after which "c" matches and
// both strings are used up.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // Mismatch after a star: let that star take one more character and retry the pattern just
      // behind it. Earlier stars need no second try, as the latest one can absorb the difference.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing; any other pattern character left means the text ended too
  // early.
  return p == pattern.size();
}

// A key without a grant is denied. The pattern is compared with the window's label, not its title
// or URL.
bool GrantTable::allows(std::string_view key, std::string_view window_label, bool local) const {
  const g::GenGrant *grant = find_grant(key);
  if (!grant) return false;
  if (grant->local && !local) return false;
  return glob_match(grant->window, window_label);
}

std::size_t GrantTable::size() const { return g::kGrantCount; }

std::vector<std::string> GrantTable::keys() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < g::kGrantCount; ++i) out.emplace_back(g::kGrants[i].key);
  return out;
}

// One matching pattern is enough, and an empty scope admits nothing. The URL is compared as given,
// with no parsing or change of case.
bool GrantTable::opener_url_allowed(std::string_view url) const {
  for (std::size_t i = 0; i < g::kOpenerScopeCount; ++i) {
    if (glob_match(g::kOpenerScope[i], url)) return true;
  }
  return false;
}

std::string AppContext::csp_for(std::string_view page_key) const {
  std::string hashes;
  for (const auto &h : assets->script_hashes(page_key)) hashes += " " + h;
  // Works on a copy, so the configured policy stays free of hashes and each page starts from the
  // same text.
  std::string csp = config.csp;
  const std::string directive = "script-src";
  auto at = csp.find(directive);
  if (at == std::string::npos) return csp;
  auto end = csp.find(';', at);
  if (end == std::string::npos) end = csp.size();
  // Inserting before the ";" keeps the hashes inside their directive: "script-src 'self'; img-src
  // *" becomes "script-src 'self' 'sha256-…'; img-src *". When script-src stands last without a
  // ";", they go at the end.
  csp.insert(end, hashes);
  return csp;
}

// The pointer leads into config.windows, so it must not outlive the context; an unknown label
// gives null.
const WindowConfig *AppContext::window(std::string_view label) const {
  for (const auto &w : config.windows)
    if (w.label == label) return &w;
  return nullptr;
}

std::string content_type_for(std::string_view key) {
  static const std::pair<const char *, const char *> types[] = {
      {".html", "text/html"},      {".js", "text/javascript"},  {".mjs", "text/javascript"},
      {".css", "text/css"},        {".svg", "image/svg+xml"},   {".png", "image/png"},
      {".ico", "image/x-icon"},    {".json", "application/json"}, {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},    {".woff", "font/woff"},      {".ttf", "font/ttf"},
      {".otf", "font/otf"},        {".txt", "text/plain"},      {".webp", "image/webp"},
      {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},     {".gif", "image/gif"},
  };
  auto dot = key.rfind('.');
  auto slash = key.rfind('/');
  // A dot counts only after the last slash, so "v1.2/readme" has no extension. The comparison is
  // case-sensitive: ".PNG" is not found.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view ext = key.substr(dot);
    for (const auto &[e, t] : types)
      if (ext == e) return t;
  }
  return "application/octet-stream";
}

AppContext build_app_context() {
  AppContext ctx;
  Json cfg = Json::parse(g::kConfigJson);
  AppConfig &c = ctx.config;
  c.product_name = cfg.at("productName");
  c.main_binary_name = cfg.at("mainBinaryName");
  c.version = cfg.at("version");
  c.identifier = cfg.at("identifier");
  for (const auto &w : cfg.at("app").at("windows")) c.windows.push_back(window_from(w));
  c.csp = g::kCsp;
  for (const auto &d : cfg.at("app").at("security").at("dangerousDisableAssetCspModification")) c.csp_exempt.push_back(d);
  c.dev_url = cfg.at("build").at("devUrl");
  c.frontend_dist = cfg.at("build").at("frontendDist");
  for (const auto &i : cfg.at("bundle").at("icon")) c.icons.push_back(i);
  c.plugins = cfg.at("plugins");

  const Json &p = cfg.at("package");
  // Filled by position, so the order must follow the fields of PackageInfo; all five are strings,
  // and a swap would still compile. The version numbers stay 0 until parse_version runs.
  ctx.package = PackageInfo{p.at("name"), p.at("version"), p.at("authors"), p.at("description"), p.at("crateName")};
  parse_version(ctx.package);
  ctx.default_icon = default_icon();
  ctx.assets = std::make_unique<EmbeddedAssets>();
  return ctx;
}

} // namespace pernoka
