// Accelerator texts of global hotkeys ("Ctrl+Alt+N"): modifiers first, then exactly one key,
// joined by "+", in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace pernoka {

enum Modifier : unsigned {
  kModCtrl = 1,  // Ctrl, Control, CommandOrControl, CmdOrCtrl (Control on this system)
  kModAlt = 2,   // Alt, Option
  kModShift = 4, // Shift
  kModSuper = 8, // Super, Meta, Cmd, Command
};

struct Accelerator {
  unsigned modifiers = 0;
  std::string key; // the key's X keysym name: "n", "F5", "space", "Page_Up", "comma", …

  bool operator==(const Accelerator &) const = default;
  bool operator<(const Accelerator &o) const {
    return modifiers != o.modifiers ? modifiers < o.modifiers : key < o.key;
  }
  // The form GTK and keybinder read: "<Control><Alt>n".
  std::string gtk() const;
  // The form the desktop portal reads: "CTRL+ALT+n".
  std::string portal() const;
};

// The accelerator, or the text saying why it is not one (the facility's error text).
std::variant<Accelerator, std::string> parse_accelerator(std::string_view text);

} // namespace pernoka
