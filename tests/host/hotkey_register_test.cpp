/*
 * Checks how global shortcuts are taken, pressed and released, with a fake key grabber in place of
 * the desktop. A test registers a shortcut, presses it through the grabber and then drains the
 * main loop, and looks at the page's events and the window calls after that. Refusals are compared
 * by their text, which names the shortcut as the caller spelled it.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "lib/hotkeys.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::TempDir;

// Grabs what it is asked to, records it, and lets the test press the keys.
class FakeGrabber final : public KeyGrabber {
 public:
  // A refused grab records nothing and drops the handler. A second grab of the same accelerator
  // puts the new handler in place of the old one.
  std::optional<std::string> grab(const Accelerator &acc, std::function<void(KeyState)> on_key) override {
    if (refuse) return std::string("занято другой программой");
    grabs[acc] = std::move(on_key);
    ++grab_count;
    return std::nullopt;
  }
  void ungrab(const Accelerator &acc) override { grabs.erase(acc); }
  // Goes through the parser, so a test may press a shortcut in a spelling other than the
  // registered one. Throws when the text doesn't parse or nothing holds the keys.
  void key(const std::string &text, KeyState state) { grabs.at(std::get<Accelerator>(parse_accelerator(text)))(state); }

  std::map<Accelerator, std::function<void(KeyState)>> grabs;
  int grab_count = 0;
  bool refuse = false;
};

struct HotkeyTest : ::testing::Test {
  TempDir dir;
  FakeHost fh{dir.path};
  // Owned through the unique_ptr handed to shortcuts; this pointer just lets the tests look in. It
  // is declared first because shortcuts is built from it.
  FakeGrabber *grabber = new FakeGrabber;
  GlobalShortcuts shortcuts{std::unique_ptr<KeyGrabber>(grabber)};
};

TEST_F(HotkeyTest, RegisteringTwiceSucceedsAndOnePressSendsOneEvent) {
  EXPECT_EQ(register_hotkey(fh.host, shortcuts, "Ctrl+Alt+N"), std::nullopt);
  EXPECT_EQ(register_hotkey(fh.host, shortcuts, "Ctrl+Alt+N"), std::nullopt);
  EXPECT_EQ(grabber->grabs.size(), 1u);

  grabber->key("Ctrl+Alt+N", KeyState::Pressed);
  grabber->key("Ctrl+Alt+N", KeyState::Released); // ignored
  fh.main.drain();
  ASSERT_EQ(fh.page.seen.size(), 1u);
  EXPECT_EQ(fh.page.seen[0], (std::pair<std::string, Json>{"pernoka://global-hotkey", "Ctrl+Alt+N"}));
  EXPECT_EQ(fh.window.calls(), (std::vector<std::string>{"unminimize", "show", "focus"}));
}

TEST_F(HotkeyTest, ASecondSpellingReplacesTheHandlerAndIsReportedAsRegistered) {
  ASSERT_EQ(register_hotkey(fh.host, shortcuts, "Ctrl+Alt+N"), std::nullopt);
  ASSERT_EQ(register_hotkey(fh.host, shortcuts, "control+alt+n"), std::nullopt);
  grabber->key("Ctrl+Alt+N", KeyState::Pressed);
  fh.main.drain();
  ASSERT_EQ(fh.page.seen.size(), 1u);
  // The event carries the spelling registered last, although the key was pressed as Ctrl+Alt+N:
  // both parse to one accelerator.
  EXPECT_EQ(fh.page.seen[0].second, "control+alt+n");
}

TEST_F(HotkeyTest, RefusalsCarryTheCommandTexts) {
  auto no_key = register_hotkey(fh.host, shortcuts, "Ctrl+Alt");
  ASSERT_TRUE(no_key);
  EXPECT_EQ(no_key->rfind("не удалось занять сочетание Ctrl+Alt: ", 0), 0u) << *no_key;

  grabber->refuse = true;
  auto held = register_hotkey(fh.host, shortcuts, "Ctrl+Shift+K");
  ASSERT_TRUE(held);
  EXPECT_EQ(*held, "не удалось занять сочетание Ctrl+Shift+K: занято другой программой");
  EXPECT_FALSE(shortcuts.registered("Ctrl+Shift+K"));

  // The refused grab left nothing registered, so releasing it fails too.
  auto unheld = unregister_hotkey(shortcuts, "Ctrl+Shift+K");
  ASSERT_TRUE(unheld);
  EXPECT_EQ(unheld->rfind("не удалось освободить сочетание Ctrl+Shift+K: ", 0), 0u) << *unheld;
}

TEST_F(HotkeyTest, UnregisterReleasesTheKeys) {
  ASSERT_EQ(register_hotkey(fh.host, shortcuts, "Super+F5"), std::nullopt);
  EXPECT_EQ(unregister_hotkey(shortcuts, "super+f5"), std::nullopt);
  EXPECT_TRUE(grabber->grabs.empty());
  EXPECT_FALSE(shortcuts.registered("Super+F5"));
}

TEST_F(HotkeyTest, WithoutAKeyGrabberRegistrationFailsWithTheCommandText) {
  GlobalShortcuts none{std::make_unique<NoKeyGrabber>()};
  auto error = register_hotkey(fh.host, none, "Ctrl+Alt+N");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->rfind("не удалось занять сочетание Ctrl+Alt+N: ", 0), 0u);
}

TEST_F(HotkeyTest, QuickNoteShowsTheWindowThenSendsTheEventWithoutPayload) {
  open_quick_note(fh.host);
  fh.main.drain();
  ASSERT_EQ(fh.page.seen.size(), 1u);
  EXPECT_EQ(fh.page.seen[0].first, "pernoka://quick-note");
  EXPECT_TRUE(fh.page.seen[0].second.is_null());
  EXPECT_EQ(fh.window.calls().front(), "unminimize");
}

} // namespace
} // namespace pernoka
