/*
 * Registers the running executable, found through /proc/self/exe, for launch at login, or passes
 * nullopt when that link cannot be read.
 */
#include "autostart_xdg.h"

#include <filesystem>

#include "lib/autostart.h"

namespace pernoka {

void install_xdg_autostart(const Paths &paths) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) {
    install_autostart(std::nullopt);
    return;
  }
  install_autostart(Autostart::for_config(paths.config, program.string()));
}

} // namespace pernoka
