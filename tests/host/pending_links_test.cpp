/*
 * Checks the queue that holds links until the page takes them, first alone and then behind the
 * routing that feeds it. An append reports which links were really added, and routing announces
 * just those to the page. Announcing does not empty the queue: a link stays pending, and blocks
 * its own duplicates, until take() hands it over.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "lib/pending_links.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::TempDir;

TEST(PendingLinks, TakeEmptiesInOneStepOldestFirst) {
  PendingLinks links;
  EXPECT_TRUE(links.take().empty());
  links.append({"pernoka://a", "pernoka://b"});
  links.append({"pernoka://c"});
  EXPECT_EQ(links.take(), (std::vector<std::string>{"pernoka://a", "pernoka://b", "pernoka://c"}));
  EXPECT_TRUE(links.take().empty());
}

TEST(PendingLinks, DropsDuplicatesOfPendingLinksAndKeepsTheNewestSixteen) {
  PendingLinks links;
  EXPECT_EQ(links.append({"pernoka://a", "pernoka://a"}), (std::vector<std::string>{"pernoka://a"}));
  EXPECT_TRUE(links.append({"pernoka://a"}).empty());
  EXPECT_EQ(links.append({"PERNOKA://a"}).size(), 1u); // another text is another link
  (void)links.take();
  EXPECT_EQ(links.append({"pernoka://a"}).size(), 1u); // taken links may come again

  (void)links.take();
  // Twenty links go in and the cap is 16, so links 0 to 3 fall out and 4 becomes the oldest.
  for (int i = 0; i < 20; ++i) links.append({"pernoka://" + std::to_string(i)});
  auto kept = links.take();
  ASSERT_EQ(kept.size(), PendingLinks::kCap);
  EXPECT_EQ(kept.front(), "pernoka://4");
  EXPECT_EQ(kept.back(), "pernoka://19");
}

TEST(RouteSchemeLinks, ShowsTheWindowRecordsAndAnnouncesEachNewLinkInOrder) {
  TempDir dir;
  FakeHost fh(dir.path);
  PendingLinks links;
  // Routing an empty list must not bring up the window or send an event.
  route_scheme_links(fh.host, links, {});
  fh.main.drain();
  EXPECT_TRUE(fh.window.calls().empty());
  EXPECT_TRUE(fh.page.seen.empty());

  route_scheme_links(fh.host, links, {"pernoka://1", "pernoka://2"});
  route_scheme_links(fh.host, links, {"pernoka://1"}); // still pending: not announced again
  fh.main.drain();
  ASSERT_EQ(fh.page.seen.size(), 2u);
  EXPECT_EQ(fh.page.seen[0], (std::pair<std::string, Json>{"pernoka://auth-callback", "pernoka://1"}));
  EXPECT_EQ(fh.page.seen[1], (std::pair<std::string, Json>{"pernoka://auth-callback", "pernoka://2"}));
  EXPECT_EQ(fh.window.calls().front(), "unminimize");
  // The page was told of both links, yet they are still here to be taken, each once.
  EXPECT_EQ(links.take(), (std::vector<std::string>{"pernoka://1", "pernoka://2"}));
}

} // namespace
} // namespace pernoka
