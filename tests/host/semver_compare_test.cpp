/*
 * Checks parse_semver and compare_semver on fixed version strings: neighbours of an ascending list
 * are compared both ways, and malformed forms have to give no value.
 */
#include <gtest/gtest.h>

#include "lib/semver.h"

namespace pernoka {
namespace {

TEST(SemVer, OrdersByPrecedence) {
  // Each version ranks strictly above the one before it.
  const char *ordered[] = {"0.1.9",      "0.2.0-alpha", "0.2.0-alpha.1", "0.2.0-alpha.beta", "0.2.0-beta.2",
                           "0.2.0-beta.11", "0.2.0-rc.1", "0.2.0",       "0.2.1",          "0.10.0",
                           "1.0.0"};
  // Numeric parts compare as numbers, so beta.2 stays below beta.11 and 0.2.1 below 0.10.0, where
  // text order would reverse both.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    auto a = parse_semver(ordered[i]), b = parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i] << " " << ordered[i + 1];
    EXPECT_LT(compare_semver(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare_semver(*b, *a), 0) << ordered[i + 1] << " > " << ordered[i];
  }
  // Build metadata has no weight in the order, and a leading v is accepted.
  EXPECT_EQ(compare_semver(*parse_semver("0.2.0+build.7"), *parse_semver("v0.2.0")), 0);
}

TEST(SemVer, RefusesLooseForms) {
  for (const char *bad : {"", "0.2", "0.2.0.1", "01.2.0", "0.2.x", "0.2.0-", "0.2.0-01", "0.2.0+", " 0.2.0", "latest"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
  EXPECT_EQ(parse_semver("1.2.3-rc.1+abc")->text(), "1.2.3-rc.1+abc");
}

} // namespace
} // namespace pernoka
