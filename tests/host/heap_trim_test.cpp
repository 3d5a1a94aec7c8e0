// The host's heap is trimmed once after a burst of large bridge traffic, never for small traffic,
// and the small requests a page keeps making don't hold the trim off.
#include "lib/heap_trim.h"

#include <atomic>
#include <chrono>

#include "fakes.h"

namespace pernoka::test {
namespace {

constexpr std::size_t kLarge = HeapTrim::kLargePiece;

struct Fixture {
  FakeMainThread main;
  TaskPool pool{1};
  std::atomic<int> trims{0};
  HeapTrim trim{main, pool, [this] { ++trims; }, 4 * kLarge, 3000};

  // The trims that ran, waiting (boundedly) for the worker to run the `expected`-th.
  int trims_by(int expected) {
    for (int i = 0; i < 2000 && trims < expected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return trims;
  }
};

TEST(HeapTrim, SmallTrafficArmsNothing) {
  Fixture f;
  for (int i = 0; i < 60; ++i) f.trim.passed(kLarge / 20);
  EXPECT_EQ(f.main.pending_timers(), 0u);
  f.main.advance(10'000);
  EXPECT_EQ(f.trims, 0);
}

TEST(HeapTrim, TrimsOnceTheBurstIsOverAndCountsAgainAfter) {
  Fixture f;
  // Large pieces 1 s apart: the trim waits for 3 s after the last one.
  for (int i = 0; i < 6; ++i) {
    f.trim.passed(kLarge);
    f.main.advance(1000);
  }
  EXPECT_EQ(f.trims, 0);
  EXPECT_EQ(f.main.pending_timers(), 1u);
  // A status request every half second doesn't move it.
  for (int i = 0; i < 4; ++i) {
    f.trim.passed(200);
    f.main.advance(500);
  }
  EXPECT_EQ(f.trims_by(1), 1);
  EXPECT_EQ(f.main.pending_timers(), 0u);

  // After a trim the count starts from nothing.
  f.trim.passed(kLarge);
  EXPECT_EQ(f.main.pending_timers(), 0u);
  f.trim.passed(3 * kLarge);
  f.main.advance(3000);
  EXPECT_EQ(f.trims_by(2), 2);
}

} // namespace
} // namespace pernoka::test
