/*
 * Checks parse_accelerator, which returns a variant holding either an Accelerator or an error
 * text. One table takes accepted texts through the parsed modifiers, the key name and gtk(). A
 * second test shows that equality and portal() do not depend on how the text was written. The last
 * one expects an error text for input that names no shortcut.
 */
#include <gtest/gtest.h>

#include "lib/accelerator.h"

namespace pernoka {
namespace {

TEST(Accelerator, ParsesModifiersThenOneKey) {
  struct Case {
    const char *text;
    unsigned mods;
    const char *key;
    const char *gtk;
  } cases[] = {
      {"Ctrl+Alt+N", kModCtrl | kModAlt, "n", "<Control><Alt>n"},
      {"control+alt+n", kModCtrl | kModAlt, "n", "<Control><Alt>n"},
      {"CommandOrControl+Shift+K", kModCtrl | kModShift, "k", "<Control><Shift>k"},
      {"CmdOrCtrl+5", kModCtrl, "5", "<Control>5"},
      {"Super+Space", kModSuper, "space", "<Super>space"},
      {"Meta+F12", kModSuper, "F12", "<Super>F12"},
      {"Alt+PageDown", kModAlt, "Page_Down", "<Alt>Page_Down"},
      {" Ctrl + Alt + N ", kModCtrl | kModAlt, "n", "<Control><Alt>n"},
      {"Ctrl++", kModCtrl, "plus", "<Control>plus"},
      {"Shift+,", kModShift, "comma", "<Shift>comma"},
      {"F5", 0, "F5", "F5"},
  };
  for (const Case &c : cases) {
    auto parsed = parse_accelerator(c.text);
    // The message is built only when the check fails, so std::get<std::string> is not reached
    // while the variant holds an Accelerator.
    ASSERT_TRUE(std::holds_alternative<Accelerator>(parsed)) << c.text << ": " << std::get<std::string>(parsed);
    const Accelerator &acc = std::get<Accelerator>(parsed);
    EXPECT_EQ(acc.modifiers, c.mods) << c.text;
    EXPECT_EQ(acc.key, c.key) << c.text;
    EXPECT_EQ(acc.gtk(), c.gtk) << c.text;
  }
}

TEST(Accelerator, TextsNamingTheSameKeysAreEqual) {
  auto a = std::get<Accelerator>(parse_accelerator("Ctrl+Alt+N"));
  auto b = std::get<Accelerator>(parse_accelerator("Alt+Control+n"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.portal(), "CTRL+ALT+n");
}

TEST(Accelerator, RefusesWhatIsNoShortcut) {
  // Exactly one key must stand, and stand last: "N+Ctrl" has it before the modifier, "Ctrl+N+M"
  // has two. "Ctrl++N" fails although "Ctrl++" alone means the plus key.
  for (const char *text : {"", "Ctrl+Alt", "Ctrl", "N+Ctrl", "Ctrl+N+M", "Ctrl+Hyper", "Ctrl++N", "Ctrl+F25",
                           "Ctrl+Ж", "+"}) {
    auto parsed = parse_accelerator(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << "accepted: " << text;
    EXPECT_FALSE(std::get<std::string>(parsed).empty());
  }
}

} // namespace
} // namespace pernoka
