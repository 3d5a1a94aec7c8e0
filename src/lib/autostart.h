// Launch at login: the XDG autostart entry "autostart/ru.tovlo.pernoka.desktop" in the user's
// configuration folder, starting this program with the one argument "--tray".
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pernoka {

class Autostart {
 public:
  // entry: the entry file; program: the absolute path of the executable it starts.
  Autostart(std::filesystem::path entry, std::string program)
      : entry_(std::move(entry)), program_(std::move(program)) {}
  // The entry beside the host's configuration folder ($XDG_CONFIG_HOME/autostart).
  static Autostart for_config(const std::filesystem::path &host_config, std::string program);

  // Enabled while the entry exists and is not switched off in it (Hidden, the GNOME key).
  bool enabled() const;
  // Writes the entry (atomically); an error text on failure.
  std::optional<std::string> enable() const;
  // Removes the entry; a missing entry is already disabled.
  std::optional<std::string> disable() const;

  // The entry's text.
  std::string entry_text() const;
  const std::filesystem::path &entry() const { return entry_; }

 private:
  std::filesystem::path entry_;
  std::string program_;
};

// One argument of an Exec line, quoted by the desktop-entry rules when it needs it.
std::string exec_quote(const std::string &arg);

// The process-wide facility; start-up installs it. Not installed, it reads as disabled and
// refuses to switch.
void install_autostart(std::optional<Autostart> autostart);
bool autostart_enabled();
std::optional<std::string> autostart_set(bool on);

// The tray's toggle: flips the facility's current state; answers the state the entry has
// afterwards (the old one when switching failed).
bool toggle_autostart();

} // namespace pernoka
