/*
 * Filters the engine's offered menu in one pass, keeping editing items and spelling guesses and
 * remembering separators until another kept item follows. Each shown entry carries an index into
 * the offered list, so it can be traced back to its source.
 */
#include "context_menu.h"

namespace pernoka {

std::string editing_label(MenuItemKind kind) {
  switch (kind) {
    case MenuItemKind::Cut: return "Вырезать";
    case MenuItemKind::Copy: return "Копировать";
    case MenuItemKind::Paste: return "Вставить";
    case MenuItemKind::SelectAll: return "Выделить всё";
    default: return {};
  }
}

std::vector<ShownMenuItem> editing_menu(const std::vector<OfferedMenuItem> &offered) {
  std::vector<ShownMenuItem> shown;
  bool separate = false; // a separator was offered since the last kept item
  for (std::size_t i = 0; i < offered.size(); ++i) {
    const OfferedMenuItem &item = offered[i];
    switch (item.kind) {
      case MenuItemKind::Separator: separate = true; continue;
      case MenuItemKind::Other: continue;
      default: break;
    }
    // Offered Separator, Cut, Separator, Other, Separator, Copy gives Cut, Separator, Copy: the
    // leading one is dropped and the two later ones merge.
    if (separate && !shown.empty()) shown.push_back({MenuItemKind::Separator, {}, true, i});
    separate = false;
    std::string label = item.kind == MenuItemKind::SpellingGuess ? item.label : editing_label(item.kind);
    shown.push_back({item.kind, std::move(label), item.enabled, i});
  }
  // A menu of greyed items alone helps nobody.
  for (const auto &item : shown)
    if (item.kind != MenuItemKind::Separator && item.enabled) return shown;
  return {};
}

} // namespace pernoka
