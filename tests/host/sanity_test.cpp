/*
 * One empty test that passes once the test binary links and runs.
 */
#include <gtest/gtest.h>
TEST(Sanity, Builds) { SUCCEED(); }
