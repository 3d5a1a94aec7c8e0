/*
 * Keeps the start at login as a single desktop entry file: enabling writes it, disabling deletes
 * it, and the state is read from the file each time. The free functions work on one process-wide
 * Autostart behind a mutex. Until install_autostart supplies it, the state reads as off and
 * setting it answers with an error text. Where an optional string is returned, empty means
 * success.
 */
#include "autostart.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "atomic_file.h"
#include "paths.h"

namespace pernoka {
namespace fs = std::filesystem;

// The folder is a sibling of the host's own: "/c/app" leads to "/c/autostart".
Autostart Autostart::for_config(const fs::path &host_config, std::string program) {
  return Autostart(host_config.parent_path() / "autostart" / (std::string(kIdentifier) + ".desktop"),
                   std::move(program));
}

std::string exec_quote(const std::string &arg) {
  // The Exec line's own rules: reserved characters force double quotes, inside which the quote,
  // backtick, dollar and backslash take a backslash, and "%" is written "%%". The desktop file's
  // string escaping then doubles every backslash and writes a line break as "\n".
  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument needs the quotes too, or it would vanish from the command line.
  bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
  std::string exec;
  if (quote) exec += '"';
  for (char c : arg) {
    if (c == '%') exec += '%';
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) exec += '\\';
    exec += c;
  }
  if (quote) exec += '"';
  // This pass must come second, so that backslashes added by the quoting are doubled as well: a$b
  // becomes "a\$b" and then "a\\$b", quotes included.
  std::string out;
  for (char c : exec) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string Autostart::entry_text() const {
  std::ostringstream s;
  s << "[Desktop Entry]\n"
    << "Type=Application\n"
    << "Version=1.0\n"
    << "Name=ПЕРНОКА\n"
    << "Comment=ПЕРНОКА — спокойное приложение для заметок в Markdown\n"
    << "Exec=" << exec_quote(program_) << " --tray\n"
    << "Icon=" << kIdentifier << "\n"
    << "Terminal=false\n"
    << "X-GNOME-Autostart-enabled=true\n";
  return s.str();
}

// A file with neither switch-off line counts as enabled. The lines must match exactly and stand in
// the main group; other groups are skipped.
bool Autostart::enabled() const {
  std::ifstream in(entry_);
  if (!in) return false;
  std::string line;
  bool in_main = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      in_main = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main) continue;
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

std::optional<std::string> Autostart::enable() const {
  std::error_code ec;
  fs::create_directories(entry_.parent_path(), ec);
  if (ec) return entry_.parent_path().string() + ": " + ec.message();
  // The whole file is rewritten, which also drops a "Hidden=true" added to it since.
  if (auto err = write_atomically(entry_, entry_text())) return entry_.string() + ": " + err.message();
  return std::nullopt;
}

std::optional<std::string> Autostart::disable() const {
  std::error_code ec;
  // Removing a file that is not there sets no error, so disabling twice succeeds.
  fs::remove(entry_, ec);
  if (ec) return entry_.string() + ": " + ec.message();
  return std::nullopt;
}

namespace {
// Held during the file work too, so a read through these functions never overlaps a change.
std::mutex g_mutex;
std::optional<Autostart> g_autostart;
} // namespace

void install_autostart(std::optional<Autostart> autostart) {
  std::lock_guard lock(g_mutex);
  g_autostart = std::move(autostart);
}

bool autostart_enabled() {
  std::lock_guard lock(g_mutex);
  return g_autostart && g_autostart->enabled();
}

std::optional<std::string> autostart_set(bool on) {
  std::lock_guard lock(g_mutex);
  if (!g_autostart) return std::string("запуск при входе в систему недоступен");
  return on ? g_autostart->enable() : g_autostart->disable();
}

// Answers the state after the attempt: the old one if the change failed, whose error text is
// dropped. The mutex must not be held here, since both calls lock it and it is not recursive.
bool toggle_autostart() {
  bool was = autostart_enabled();
  if (autostart_set(!was)) return was;
  return !was;
}

} // namespace pernoka
