#include <gtest/gtest.h>

#include "lib/accelerator.h"

namespace pernoka {
namespace {

// The desktop portal reads triggers as modifiers CTRL, ALT, SHIFT, LOGO (in that order) joined
// with "+", then the key's keysym name.
TEST(PortalTrigger, AcceleratorsTranslateToTheShortcutsSyntax) {
  struct Case {
    const char *text;
    const char *trigger;
  };
  const Case cases[] = {
      {"Ctrl+Alt+N", "CTRL+ALT+n"},
      {"alt+control+n", "CTRL+ALT+n"},
      {"CommandOrControl+Shift+F5", "CTRL+SHIFT+F5"},
      {"Super+Space", "LOGO+space"},
      {"Meta+Option+Shift+Ctrl+PageDown", "CTRL+ALT+SHIFT+LOGO+Page_Down"},
      {"Ctrl+,", "CTRL+comma"},
      {"Ctrl++", "CTRL+plus"},
      {"Alt+Enter", "ALT+Return"},
      {"F12", "F12"},
      {"Shift+7", "SHIFT+7"},
  };
  for (const Case &c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_TRUE(std::holds_alternative<Accelerator>(parsed)) << c.text;
    EXPECT_EQ(std::get<Accelerator>(parsed).portal(), c.trigger) << c.text;
  }
}

} // namespace
} // namespace pernoka
