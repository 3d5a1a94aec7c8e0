#include "launch_uris.h"

#include <glib.h>

namespace pernoka {

LaunchArgs file_uris_as_paths(LaunchArgs args) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (g_ascii_strncasecmp(args[i].c_str(), "file:", 5) != 0) continue;
    // GLib decodes the percent escapes and refuses a URI that names another host.
    gchar *path = g_filename_from_uri(args[i].c_str(), nullptr, nullptr);
    if (!path) continue;
    args[i] = path;
    g_free(path);
  }
  return args;
}

} // namespace pernoka
