/*
 * Picks three application folders, each from its own environment variable or, failing that, from a
 * fixed place below the user's home; nothing is created on disk here.
 */
#include "paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace pernoka {
namespace {

std::filesystem::path home() {
  // An empty HOME counts as unset, so the password database is asked next.
  if (const char *h = std::getenv("HOME"); h && *h) return h;
  if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::filesystem::path base(const char *var, const char *fallback) {
  const char *v = std::getenv(var);
  // The XDG rules ignore relative values.
  if (v && *v == '/') return v;
  return home() / fallback;
}

} // namespace

Paths Paths::resolve() {
  return Paths{
      base("XDG_DATA_HOME", ".local/share") / kIdentifier,
      base("XDG_CONFIG_HOME", ".config") / kIdentifier,
      base("XDG_CACHE_HOME", ".cache") / kIdentifier,
  };
}

} // namespace pernoka
