// Opening links and files with the desktop's default handler ("plugin:opener|open_url",
// "plugin:opener|open_path"). Links must match the opener's URL scope (mail, telephone, web); files
// must lie inside a granted folder and must not be something the handler would run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lib/app_context.h"
#include "lib/facilities.h"
#include "lib/outcome.h"
#include "vault_root.h"

namespace pernoka {

class Opener {
 public:
  virtual ~Opener() = default;
  // Hand the URI to the default handler; nothing on success, else the system's text.
  virtual std::optional<std::string> open_uri(const std::string &uri) = 0;
  virtual std::optional<std::string> open_file(const std::filesystem::path &file) = 0;
};

// "ссылка не разрешена: {url}"
std::string url_refusal_text(const std::string &url);

// The file open_path may hand on: its canonical path, inside a granted folder, a regular file, and
// neither a program nor a script nor a desktop entry (by name or by its first bytes). The path as
// given and the place it names must both lie in a granted folder before the file is opened; any
// path outside, existing or not, gets the same refusal.
Outcome<std::filesystem::path> openable_file(const VaultRoot &grants, const std::string &path);

void install_opener_facility(Facilities &facilities, const GrantTable &grants, Opener &opener);

} // namespace pernoka
