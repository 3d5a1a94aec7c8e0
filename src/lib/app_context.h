// The application context: everything fixed when the host was built (configuration, the grant
// table of facility commands, the embedded page). Built once at start, immutable afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "request.h"

namespace pernoka {

struct WindowConfig {
  std::string label, url, title;
  int width = 0, height = 0, min_width = 0, min_height = 0;
  bool create = true, center = false, visible = true, drag_drop_enabled = true;
  std::uint8_t background[4] = {255, 255, 255, 255}; // RGBA
  bool decorations = true, resizable = true, maximizable = true, minimizable = true, closable = true, shadow = true;
};

struct AppConfig {
  std::string product_name, main_binary_name, version, identifier;
  std::vector<WindowConfig> windows;
  std::string csp;                      // the policy without script hashes
  std::vector<std::string> csp_exempt;  // directives left exactly as written
  std::string dev_url, frontend_dist;
  std::vector<std::string> icons;
  Json plugins = Json::object();        // plugin key → settings
};

struct PackageInfo {
  std::string name, version, authors, description, crate_name;
  int major = 0, minor = 0, patch = 0;
};

struct WindowIcon {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// The embedded page: lookup decompresses into a buffer the caller owns.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual std::optional<Bytes> get(std::string_view key) const = 0;
  // The global script hashes followed by the page's own ("'sha256-…'").
  virtual std::vector<std::string> script_hashes(std::string_view page_key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
};

// One grant of a facility command: local content only, in windows matching the pattern.
struct Grant {
  bool local = true;
  std::string window_pattern; // a glob, "main"
};

class GrantTable {
 public:
  // Allowed when one of the key's grants matches the window label and the content is local.
  bool allows(std::string_view key, std::string_view window_label, bool local) const;
  std::size_t size() const;
  std::vector<std::string> keys() const;
  // The opener's global URL scope: a URL is admitted when it matches one of these patterns.
  bool opener_url_allowed(std::string_view url) const;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  GrantTable grants;
  WindowIcon default_icon;
  std::unique_ptr<AssetProvider> assets;

  // The CSP sent with an HTML page: the script hashes joined into script-src.
  std::string csp_for(std::string_view page_key) const;
  const WindowConfig *window(std::string_view label) const;
};

// The generated constructor; throws on exhausted memory or a constant that does not parse.
AppContext build_app_context();

// Content type by the key's extension ("application/octet-stream" when unknown).
std::string content_type_for(std::string_view key);
// Matches a simple glob ("*" any run, "?" one character) against text.
bool glob_match(std::string_view pattern, std::string_view text);

} // namespace pernoka
