// The main view's own context menu (the one the engine shows where the page does not show its
// own): only the editing items, cut, copy, paste, select all and the spelling suggestions, with
// the app's texts; no navigation (back, forward, stop, reload), links, images or inspector. Where
// none of those is offered (nothing editable, nothing selected) there is no menu at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pernoka {

enum class MenuItemKind {
  Cut,
  Copy,
  Paste,
  SelectAll,
  SpellingGuess, // a replacement for a misspelled word; its label is the word
  Separator,
  Other,
};

// An item of the menu as the engine offered it.
struct OfferedMenuItem {
  MenuItemKind kind = MenuItemKind::Other;
  std::string label;
  bool enabled = true;
};

// An item of the menu shown: `offered` is its index among the offered items (a separator has
// none of its own), `label` the text shown.
struct ShownMenuItem {
  MenuItemKind kind = MenuItemKind::Other;
  std::string label;
  bool enabled = true;
  std::size_t offered = 0;

  bool operator==(const ShownMenuItem &) const = default;
};

// The app's text of an editing item; empty for the others.
std::string editing_label(MenuItemKind kind);

// The items kept from an offered menu, in their order, with a separator between groups only
// (never first, last or twice in a row). Empty, and so no menu, when none of them is enabled.
std::vector<ShownMenuItem> editing_menu(const std::vector<OfferedMenuItem> &offered);

} // namespace pernoka
