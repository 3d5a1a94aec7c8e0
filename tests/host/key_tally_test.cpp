#include "lib/key_tally.h"

#include <gtest/gtest.h>

namespace pernoka {
namespace {

TEST(KeyTally, CountsEachPressOnceEvenWhenTheViewHandsItBackLater) {
  KeyTally tally;
  tally.press(1000, 38);
  tally.press(1040, 38); // the same key again, a press of its own
  tally.press(1080, 50);
  tally.press(1000, 38); // the first press, handed back after other presses were counted
  tally.press(1080, 50);
  EXPECT_EQ(tally.count(), 3u);
}

TEST(KeyTally, PressesWithoutATimeAlwaysCountAndANewPageStartsFromNothing) {
  KeyTally tally;
  tally.press(0, 38);
  tally.press(0, 38);
  tally.press(500, 38);
  EXPECT_EQ(tally.count(), 3u);
  tally.reset();
  EXPECT_EQ(tally.count(), 0u);
  tally.press(500, 38); // the old page's presses are forgotten with it
  EXPECT_EQ(tally.count(), 1u);
}

TEST(KeyTally, AnOldPressFallsOutOfWhatIsRemembered) {
  KeyTally tally;
  for (std::uint32_t i = 1; i <= 65; ++i) tally.press(i * 10, 38);
  tally.press(10, 38); // older than the last 64: a press of its own
  EXPECT_EQ(tally.count(), 66u);
}

} // namespace
} // namespace pernoka
