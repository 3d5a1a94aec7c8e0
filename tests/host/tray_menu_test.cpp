/*
 * Drives the tray through fakes: labels go in by the `tray_init` command, and menu events and
 * clicks are handed straight to their handlers. The tray, the page flush and the autostart entry
 * are installed as shared state, so the fixture sets them before each test and clears them
 * afterwards. Queued work and timers are moved on by the test itself, through drain and advance on
 * the fake main loop. The last two tests leave the tray aside and check the autostart entry file
 * and its Exec quoting.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fakes.h"
#include "lib/autostart.h"
#include "lib/dispatcher.h"
#include "lib/tray_menu.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::TempDir;

class FakeTray final : public TrayIcon {
 public:
  // A failing build returns before the counter, tooltip or menu change, so these fields describe
  // the last build that succeeded.
  std::optional<std::string> build(const std::string &tooltip, const std::vector<TrayEntry> &entries) override {
    if (fail) return std::string("нет шины");
    ++builds;
    this->tooltip = tooltip;
    menu = entries;
    return std::nullopt;
  }
  void set_checked(const std::string &id, bool checked) override {
    for (auto &e : menu) {
      if (e.id == id) e.checked = checked;
    }
  }
  bool hosted() const override { return is_hosted; }
  // An id that isn't in the menu reads as unchecked too, so tests run init first to have a menu to
  // look at.
  bool checked(const std::string &id) const {
    for (auto &e : menu) {
      if (e.id == id) return e.checked;
    }
    return false;
  }

  int builds = 0;
  bool fail = false, is_hosted = true;
  std::string tooltip;
  std::vector<TrayEntry> menu;
};

class FakeFlush final : public PageFlush {
 public:
  // Keeps the callback instead of calling it. The test then plays the page: it calls `pending` to
  // answer at once, late, or not at all.
  void flush(std::function<void()> done) override { pending = std::move(done); }
  std::function<void()> pending;
};

Request labels_request(const Json &labels) {
  std::string body = Json{{"labels", labels}}.dump();
  return make_request("tray_init", {{"content-type", "application/json"}}, Bytes(body.begin(), body.end()));
}

const Json kLabels = {{"quickNote", "Быстрая заметка"}, {"open", "Открыть ПЕРНОКА"},
                      {"autostart", "Запускать при входе в систему"}, {"quit", "Выйти"}, {"tooltip", "ПЕРНОКА"}};

struct TrayTest : ::testing::Test {
  // Runs the command through the dispatcher, so refused labels come back as an Answer with an
  // error and not as an exception.
  Answer init(const Request &r) { return Dispatcher::run(tray_init, r, fh.host); }
  // Must stay above `fh`: members are built in declaration order, and the fake host takes its path
  // from this folder.
  TempDir dir;
  FakeHost fh{dir.path};
  FakeTray tray;
  FakeFlush flush;
  std::vector<int> exits;
  // The entry lies beside the app's own config folder, not in it, and takes that folder's name
  // plus `.desktop`.
  std::filesystem::path entry = dir.path / "config" / "autostart" / "ru.tovlo.pernoka.desktop";

  void SetUp() override {
    install_tray(&tray, &flush);
    // The program path has a space in it on purpose, so that the Exec line written to the entry
    // has to be quoted.
    install_autostart(Autostart::for_config(dir.path / "config" / "ru.tovlo.pernoka", "/opt/ПЕРНОКА/pernoka desktop"));
    // Records the code instead of ending the process. A second exit would show up as a second
    // element in `exits`.
    fh.host.exit = [this](int code) { exits.push_back(code); };
  }
  void TearDown() override {
    // The installed pointers refer to members of this fixture, so they are cleared before those
    // members are destroyed.
    install_tray(nullptr, nullptr);
    install_autostart(std::nullopt);
  }
};

TEST_F(TrayTest, BuildsTheSixEntriesAndARebuildReplacesTheTexts) {
  ASSERT_TRUE(init(labels_request(kLabels)).ok());
  std::vector<std::string> ids;
  // Separators are written as "-" so that the order and the grouping of the menu can be compared
  // in one list.
  for (auto &e : tray.menu) ids.push_back(e.kind == TrayEntry::Kind::Separator ? "-" : e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"quick-note", "open", "-", "autostart", "-", "quit"}));
  EXPECT_EQ(tray.menu[3].kind, TrayEntry::Kind::Check);
  EXPECT_FALSE(tray.menu[3].checked);
  EXPECT_EQ(tray.tooltip, "ПЕРНОКА");

  Json english = {{"quickNote", "Quick note"}, {"open", "Open PERNOKA"}, {"autostart", "Launch at sign-in"},
                  {"quit", "Quit"}, {"tooltip", "PERNOKA"}};
  ASSERT_TRUE(init(labels_request(english)).ok());
  EXPECT_EQ(tray.builds, 2);
  EXPECT_EQ(tray.menu[0].text, "Quick note");
  EXPECT_EQ(tray.tooltip, "PERNOKA");

  // Labels without a tooltip are refused before anything is built: the icon stays as it was.
  Json partial = english;
  partial.erase("tooltip");
  EXPECT_FALSE(init(labels_request(partial)).ok());
  EXPECT_EQ(tray.builds, 2);

  tray.fail = true;
  Answer failed = init(labels_request(kLabels));
  // The text returned by the tray's build becomes the command's error unchanged.
  EXPECT_EQ(failed.error, "нет шины");
}

TEST_F(TrayTest, AutostartItemStartsCheckedFromTheEntryAndTogglesIt) {
  // Writing the entry before init matters: the check mark is taken from the entry when the menu is
  // built.
  ASSERT_EQ(autostart_set(true), std::nullopt);
  ASSERT_TRUE(init(labels_request(kLabels)).ok());
  EXPECT_TRUE(tray.checked("autostart"));

  on_tray_menu_event(fh.host, "autostart");
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_FALSE(tray.checked("autostart"));

  on_tray_menu_event(fh.host, "autostart");
  EXPECT_TRUE(autostart_enabled());
  EXPECT_TRUE(tray.checked("autostart"));
  std::ifstream in(entry);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Only the program path is quoted; `--tray` stays outside the quotes as an argument of its own.
  EXPECT_NE(text.find("Exec=\"/opt/ПЕРНОКА/pernoka desktop\" --tray\n"), std::string::npos) << text;
}

TEST_F(TrayTest, AFailedToggleLeavesTheMarkAsItWas) {
  // The autostart folder cannot be made: a file stands where it should be.
  std::filesystem::create_directories(dir.path / "config");
  std::ofstream(dir.path / "config" / "autostart") << "x";
  ASSERT_TRUE(init(labels_request(kLabels)).ok());
  on_tray_menu_event(fh.host, "autostart");
  EXPECT_FALSE(autostart_enabled());
  EXPECT_FALSE(tray.checked("autostart"));
}

TEST_F(TrayTest, OpenQuickNoteAndClicksBringTheWindowForward) {
  on_tray_menu_event(fh.host, "open");
  on_tray_icon_click(fh.host, TrayClick::LeftUp);
  on_tray_icon_click(fh.host, TrayClick::Other); // nothing
  on_tray_menu_event(fh.host, "quick-note");
  on_tray_menu_event(fh.host, "nothing");
  // The events for the page are looked at only after the queued main loop work has run.
  fh.main.drain();
  EXPECT_EQ(fh.window.calls().size(), 9u);
  ASSERT_EQ(fh.page.seen.size(), 1u);
  EXPECT_EQ(fh.page.seen[0].first, "pernoka://quick-note");
}

TEST_F(TrayTest, QuitWaitsForThePageFlushThenExitsZero) {
  on_tray_menu_event(fh.host, "quit");
  fh.main.advance(1000);
  // One second without an answer must not end the wait, so this also needs kFlushTimeoutMs to be
  // above 1000.
  EXPECT_TRUE(exits.empty());
  ASSERT_TRUE(flush.pending);
  flush.pending();
  fh.main.drain();
  EXPECT_EQ(exits, std::vector<int>{0});
  fh.main.advance(5000); // the bound passes later: no second exit
  EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(TrayTest, QuitExitsAfterTheBoundWhenThePageNeverAnswers) {
  on_tray_menu_event(fh.host, "quit");
  // Stops one millisecond short of the bound, so the next step of 1 shows that the exit comes
  // exactly at kFlushTimeoutMs.
  fh.main.advance(kFlushTimeoutMs - 1);
  EXPECT_TRUE(exits.empty());
  fh.main.advance(1);
  EXPECT_EQ(exits, std::vector<int>{0});
  flush.pending(); // a late answer does nothing more
  fh.main.drain();
  EXPECT_EQ(exits, std::vector<int>{0});
}

// Each step changes one condition: launch at login is switched on, then the icon loses its host,
// then the tray is removed. Closing may hide the window only while the user still has an icon to
// bring it back with.
TEST_F(TrayTest, CloseHidesOnlyWithLaunchAtLoginAndAHostedIcon) {
  EXPECT_FALSE(main_window_hides_on_close());
  ASSERT_EQ(autostart_set(true), std::nullopt);
  EXPECT_TRUE(main_window_hides_on_close());
  tray.is_hosted = false;
  EXPECT_FALSE(main_window_hides_on_close());
  install_tray(nullptr, nullptr);
  EXPECT_FALSE(main_window_hides_on_close());
}

// Two layers of escaping meet here. Inside quotes, a quote, a dollar or a backslash gets a
// backslash before it, and then each backslash is doubled because the value is a desktop entry
// string. So `$` ends up as `\\$`, and a single backslash as four. A percent sign is doubled
// because it starts a field code, and that alone needs no quotes.
TEST(AutostartEntry, ExecQuotingFollowsTheDesktopEntryRules) {
  struct Case {
    const char *arg, *quoted;
  } cases[] = {
      {"/usr/bin/pernoka-desktop", "/usr/bin/pernoka-desktop"},
      {"/opt/my app/p", "\"/opt/my app/p\""},
      {"/opt/50%/p", "/opt/50%%/p"},
      {"/opt/a\"b$c/p", "\"/opt/a\\\\\"b\\\\$c/p\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
  };
  for (const Case &c : cases) EXPECT_EQ(exec_quote(c.arg), c.quoted) << c.arg;
}

TEST(AutostartEntry, SwitchedOffEntriesReadAsDisabled) {
  TempDir dir;
  Autostart a(dir.path / "autostart" / "p.desktop", "/bin/p");
  EXPECT_FALSE(a.enabled());
  ASSERT_EQ(a.enable(), std::nullopt);
  EXPECT_TRUE(a.enabled());
  // The file stays in place with its Exec line, so enabled() has to read the contents and not just
  // test that the entry exists.
  std::ofstream(a.entry(), std::ios::app) << "Hidden=true\n";
  EXPECT_FALSE(a.enabled());
  ASSERT_EQ(a.disable(), std::nullopt);
  EXPECT_EQ(a.disable(), std::nullopt); // already gone
  EXPECT_FALSE(std::filesystem::exists(a.entry()));
}

} // namespace
} // namespace pernoka
