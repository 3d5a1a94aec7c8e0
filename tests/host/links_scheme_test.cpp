#include <gtest/gtest.h>

#include <fstream>

#include "fakes.h"
#include "lib/file_args.h"
#include "lib/links.h"
#include "lib/pending_links.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::TempDir;

TEST(SchemeLink, PrefixTestIgnoresCaseAndNeedsMoreThanTheScheme) {
  struct Case {
    const char *arg;
    bool link;
  } cases[] = {
      {"pernoka://", false},        // 10 bytes: no link
      {"pernoka://x", true},        // 11 bytes
      {"PERNOKA://x", true},        {"PerNoKa://auth?token=a", true},
      {"pernoka:/x", false},        {"pernoka:x", false},
      {" pernoka://x", false},      {"https://pernoka.tovlo.ru", false},
      {"pernokа://x", false}, // Cyrillic "а"
      {"", false},
      // A URL as text: no blank, line break or control byte anywhere.
      {"pernoka://auth?token=a b", false},
      {"pernoka://auth\n--tray", false},
      {"pernoka://auth\r", false},
      {"pernoka://a\tb", false},
      {"pernoka://a\x7f", false},
      {"pernoka://a\x1b[2J", false},
      {"pernoka://auth?name=%D0%90", true},
      {"pernoka://auth?name=\xD0\x90", true}, // UTF-8 past ASCII is no control byte
  };
  for (const Case &c : cases) EXPECT_EQ(is_scheme_link(c.arg), c.link) << c.arg;
}

TEST(SchemeLink, FindKeepsOrderAndLetterCase) {
  LaunchArgs args = {"/usr/bin/pernoka", "PERNOKA://Auth?token=A", "note.md", "--tray", "pernoka://b"};
  EXPECT_EQ(find_scheme_link(args), (std::vector<std::string>{"PERNOKA://Auth?token=A", "pernoka://b"}));
  EXPECT_TRUE(find_scheme_link({"/usr/bin/pernoka"}).empty());
  // A link with a line break in it is skipped, and the search goes on to the one after it.
  EXPECT_EQ(find_scheme_link({"/usr/bin/pernoka", "pernoka://auth?token=1\nx", "pernoka://ok"}),
            (std::vector<std::string>{"pernoka://ok"}));
}

TEST(DeepLinkFacility, RecordsOnlyASingleOwnSchemeUrlAfterTheProgram) {
  DeepLinks links;
  struct Case {
    LaunchArgs args;
    std::optional<std::vector<std::string>> current;
  } cases[] = {
      {{"/bin/p", "pernoka://auth?token=1"}, std::vector<std::string>{"pernoka://auth?token=1"}},
      {{"/bin/p", "PERNOKA://Auth"}, std::vector<std::string>{"pernoka://Auth"}}, // the scheme's text form
      {{"/bin/p", "pernoka://a", "pernoka://b"}, std::nullopt},
      {{"/bin/p", "--tray"}, std::nullopt},
      {{"/bin/p", "https://example.org/"}, std::nullopt},
      {{"/bin/p"}, std::nullopt},
  };
  // One object serves the cases in turn, so the two-link launch, coming after a launch with a
  // link, also shows that set_launch clears what was recorded before.
  for (const Case &c : cases) {
    links.set_launch(c.args);
    EXPECT_EQ(links.current(), c.current) << c.args.back();
  }
}

struct LinksTest : ::testing::Test {
  TempDir dir;
  FakeHost fh{dir.path};
  // The pending list outlives a test, so it is emptied on both sides: a link left by another test
  // would spoil the counts here.
  void SetUp() override { (void)pending_links().take(); }
  void TearDown() override { (void)pending_links().take(); }
  // Returns what the page has seen since the start of the test or the last clear, not just what
  // this drain delivered.
  std::vector<std::pair<std::string, Json>> events() {
    fh.main.drain();
    return fh.page.seen;
  }
  std::string write_file(const std::string &name) {
    auto path = dir.path / name;
    std::ofstream(path) << "# note\n";
    return path.string();
  }
};

TEST_F(LinksTest, NewUrlEventRoutesAParsedListAndIgnoresAnythingElse) {
  on_scheme_link_event(fh.host, "not json");
  on_scheme_link_event(fh.host, R"({"url":"pernoka://x"})");
  // One item that isn't a string refuses the whole list, even with a link before it.
  on_scheme_link_event(fh.host, R"(["pernoka://x", 5])");
  on_scheme_link_event(fh.host, R"(["no url at all"])");
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(fh.window.calls().empty());

  on_scheme_link_event(fh.host, R"(["pernoka://auth?token=1","pernoka://auth?token=2"])");
  auto seen = events();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, "pernoka://auth?token=1");
  EXPECT_EQ(seen[1].second, "pernoka://auth?token=2");
  // Sending the events doesn't take the links off the pending list.
  EXPECT_EQ(pending_links().take().size(), 2u);
}

TEST_F(LinksTest, SecondLaunchShowsTheWindowThenSendsAbsoluteFilesAndLinksAtOnce) {
  std::filesystem::create_directories(dir.path / "docs");
  write_file("docs/a.md");
  LaunchArgs args = {"pernoka", "a.md", "missing.md", "--tray", "pernoka://auth?token=t"};
  // a.md is resolved against the folder passed here, not the test's own; missing.md isn't there
  // and is left out, and so is --tray.
  on_second_instance(fh.host, args, (dir.path / "docs").string());
  auto seen = events();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, "pernoka://open-file");
  EXPECT_EQ(seen[0].second, Json::array({(dir.path / "docs/a.md").string()}));
  EXPECT_EQ(seen[1].first, "pernoka://auth-callback");
  EXPECT_EQ(seen[1].second, "pernoka://auth?token=t");
  auto calls = fh.window.calls();
  // The order of the first three calls is fixed; more calls may follow them.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(calls.begin(), calls.begin() + 3)),
            (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_TRUE(opened_files().announced((dir.path / "docs/a.md").string()));
}

TEST_F(LinksTest, SecondLaunchWithOnlyTheProgramShowsTheWindowAndNothingElse) {
  on_second_instance(fh.host, {"pernoka"}, dir.path.string());
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(fh.window.calls(), (std::vector<std::string>{"unminimize", "show", "focus"}));
}

TEST_F(LinksTest, LaunchFilesWaitForTheListenerAndTheColdStartLinkIsKeptOnce) {
  std::string note = write_file("n.md");
  LaunchArgs args = {"pernoka", note};
  hand_off_launch(fh.host, args);
  EXPECT_TRUE(events().empty()); // nobody listens yet
  // The event for the file is held until now; listening lets it go, and the next drain delivers
  // it.
  fh.events.listen("pernoka://open-file");
  auto seen = events();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second, Json::array({note}));

  // A link as the one argument reaches the list from the arguments and from the deep-link
  // facility; it is kept once.
  fh.page.seen.clear();
  LaunchArgs link_args = {"pernoka", "pernoka://auth?token=z"};
  deep_links().set_launch(link_args);
  hand_off_launch(fh.host, link_args);
  EXPECT_EQ(pending_links().take(), (std::vector<std::string>{"pernoka://auth?token=z"}));
  EXPECT_EQ(events().size(), 1u);
  // deep_links() is shared by the whole process; a launch without a link clears it for the tests
  // after this one.
  deep_links().set_launch({"pernoka"});
}

} // namespace
} // namespace pernoka
