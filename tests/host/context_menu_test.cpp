// The main view's own context menu: the editing items alone, with the app's texts, and no menu
// where nothing can be edited or copied.
#include <gtest/gtest.h>

#include "lib/context_menu.h"

namespace pernoka {
namespace {

using K = MenuItemKind;

// The label matters for spelling guesses alone in these tests; the other shown texts come from
// editing_menu itself, so the default stays empty.
OfferedMenuItem offered(K kind, bool enabled = true, std::string label = "") { return {kind, std::move(label), enabled}; }

// What is shown, as "label" per item ("-" a separator, "(label)" a greyed one).
std::vector<std::string> labels(const std::vector<ShownMenuItem> &shown) {
  // Flattening each item to one string lets a whole menu be compared at once and printed readably
  // when it differs.
  std::vector<std::string> out;
  for (const auto &s : shown) {
    if (s.kind == K::Separator) out.emplace_back("-");
    else out.push_back(s.enabled ? s.label : "(" + s.label + ")");
  }
  return out;
}

// Dropping items can leave separators at either end or next to each other, and those must go too:
// the last case offers five separators around one Copy item and shows Copy alone. Greyed items
// stay as long as one enabled item is left; with every editing item greyed the result is empty.
TEST(ContextMenu, KeepsOnlyTheEditingItemsWithTheAppsTexts) {
  const OfferedMenuItem sep = offered(K::Separator);
  struct Case {
    const char *name;
    std::vector<OfferedMenuItem> menu;
    // Expected items in the notation of labels(); an empty list means that no menu is shown.
    std::vector<std::string> shown;
  } cases[] = {
      {"the page itself: back, forward, stop, reload", {offered(K::Other), offered(K::Other), offered(K::Other), offered(K::Other)}, {}},
      {"the page with the inspector", {offered(K::Other), offered(K::Other), sep, offered(K::Other)}, {}},
      {"a selection in the text", {offered(K::Copy), sep, offered(K::Other)}, {"Копировать"}},
      {"a link", {offered(K::Other), offered(K::Other), offered(K::Other)}, {}},
      {"a field with a selection",
       {offered(K::Cut), offered(K::Copy), offered(K::Paste), offered(K::Other), sep, offered(K::SelectAll), sep, offered(K::Other),
        offered(K::Other)},
       {"Вырезать", "Копировать", "Вставить", "-", "Выделить всё"}},
      {"a field without a selection: cut and copy greyed",
       {offered(K::Cut, false), offered(K::Copy, false), offered(K::Paste), offered(K::Other, false), sep, offered(K::SelectAll)},
       {"(Вырезать)", "(Копировать)", "Вставить", "-", "Выделить всё"}},
      {"an empty field with nothing to paste",
       {offered(K::Cut, false), offered(K::Copy, false), offered(K::Paste, false), sep, offered(K::SelectAll, false)}, {}},
      {"a misspelled word",
       {offered(K::SpellingGuess, true, "заметка"), offered(K::SpellingGuess, true, "заметки"), sep, offered(K::Other),
        offered(K::Other), sep, offered(K::Cut), offered(K::Copy), offered(K::Paste), sep, offered(K::SelectAll)},
       {"заметка", "заметки", "-", "Вырезать", "Копировать", "Вставить", "-", "Выделить всё"}},
      {"separators around dropped groups only", {sep, offered(K::Other), sep, sep, offered(K::Copy), sep, offered(K::Other), sep}, {"Копировать"}},
  };
  // The offered list goes in whole, in its own order, and the order of the kept items must not
  // change.
  for (const auto &c : cases) EXPECT_EQ(labels(editing_menu(c.menu)), c.shown) << c.name;
}

TEST(ContextMenu, EachShownItemNamesTheOfferedOneItStandsFor) {
  // The dropped first item shifts the shown positions against the offered ones, which is what
  // makes the index check below meaningful.
  auto shown = editing_menu({offered(K::Other), offered(K::SpellingGuess, true, "дом"), offered(K::Separator), offered(K::Paste)});
  ASSERT_EQ(shown.size(), 3u);
  // The last value is the position in the offered list: the guess is shown first but was offered
  // at 1, and Paste is shown third but was offered at 3. Renumbering after the drop would tie a
  // shown item to the wrong offered one.
  EXPECT_EQ(shown[0], (ShownMenuItem{K::SpellingGuess, "дом", true, 1}));
  EXPECT_EQ(shown[1].kind, K::Separator);
  EXPECT_EQ(shown[2], (ShownMenuItem{K::Paste, "Вставить", true, 3}));
}

} // namespace
} // namespace pernoka
