/*
 * Copies a second launch's arguments into strings of its own, turns file URIs into paths and
 * passes them on with that launch's working folder.
 */
#include "single_instance_gapp.h"

#include <cstdlib>
#include <cstring>

#include "launch_uris.h"
#include "lib/links.h"

namespace pernoka {

void receive_second_launch(Host &host, GApplicationCommandLine *cmdline) {
  int argc = 0;
  gchar **argv = g_application_command_line_get_arguments(cmdline, &argc);
  LaunchArgs args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  g_strfreev(argv);
  const gchar *cwd = g_application_command_line_get_cwd(cmdline);
  on_second_instance(host, file_uris_as_paths(std::move(args)), cwd ? cwd : "");
}

// Just the exact text "1" counts; "true" or an unset variable gives false.
bool single_instance_requested() {
  const char *value = std::getenv("PERNOKA_SINGLE_INSTANCE");
  return value && std::strcmp(value, "1") == 0;
}

} // namespace pernoka
