/*
 * Checks that rand15 repeats the classic runtime sequences, stays within 0..RAND15_MAX, and gives
 * the same values again when reseeded.
 */
#include "core/rand15.h"

#include <gtest/gtest.h>

// The C runtime's first values for the default seed and for seed 42 (well-known sequences).
TEST(Rand15, MatchesTheClassicRuntimeSequence) {
  srand15(1);
  EXPECT_EQ(rand15(), 41);
  EXPECT_EQ(rand15(), 18467);
  EXPECT_EQ(rand15(), 6334);
  EXPECT_EQ(rand15(), 26500);
  srand15(42);
  EXPECT_EQ(rand15(), 175);
  EXPECT_EQ(rand15(), 400);
  EXPECT_EQ(rand15(), 17869);
}

TEST(Rand15, StaysInFifteenBitsAndCoversTheRange) {
  srand15(12345);
  int low = RAND15_MAX, high = 0;
  for (int i = 0; i < 200000; ++i) {
    const int value = rand15();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, RAND15_MAX);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  // Over 200000 draws, both ends of the range should be reached to within 8.
  EXPECT_LT(low, 8);
  EXPECT_GT(high, RAND15_MAX - 8);
}

TEST(Rand15, SameSeedSameSequence) {
  srand15(7);
  const int a = rand15(), b = rand15();
  // Reseeding with 7 must give back a and b, the first two values drawn after the earlier
  // srand15(7).
  srand15(7);
  EXPECT_EQ(rand15(), a);
  EXPECT_EQ(rand15(), b);
}
