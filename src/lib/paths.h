// Where the host keeps its own files: the application's data, configuration and cache folders.
#pragma once

#include <filesystem>
#include <string>

namespace pernoka {

inline constexpr const char *kIdentifier = "ru.tovlo.pernoka";

struct Paths {
  std::filesystem::path data;   // $XDG_DATA_HOME/ru.tovlo.pernoka   (prefs.json, hello keys, web storage)
  std::filesystem::path config; // $XDG_CONFIG_HOME/ru.tovlo.pernoka (.window-state.json)
  std::filesystem::path cache;  // $XDG_CACHE_HOME/ru.tovlo.pernoka  (print files, web cache)

  // From the XDG variables, falling back to ~/.local/share, ~/.config and ~/.cache.
  static Paths resolve();
};

} // namespace pernoka
