#include "raster/fast_divide.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

// Every table divisor and a few beyond it against the hardware division, on the numerators
// where a reciprocal is most likely to be off: the extremes, the multiples of the divisor and
// their neighbours, and random values.
TEST(FastDivide, MatchesTruncatingDivision) {
  std::mt19937 random(20261212);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  for (int32_t d = 1; d <= FAST_DIVISOR_LIMIT + 3; ++d) {
    std::vector<int32_t> numerators = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MIN + 1, d, -d};
    for (int64_t k : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{65535}, int64_t{INT32_MAX / d}}) {
      for (int64_t offset : {-1, 0, 1}) {
        const int64_t n = k * d + offset;
        if (n <= INT32_MAX) {
          numerators.push_back(static_cast<int32_t>(n));
          numerators.push_back(static_cast<int32_t>(-n));
        }
      }
    }
    for (int i = 0; i < 64; ++i) numerators.push_back(any(random));
    for (int32_t n : numerators) {
      const int64_t expected = static_cast<int64_t>(n) / d;
      ASSERT_EQ(static_cast<int64_t>(divide_truncating(n, d)), expected) << n << " / " << d;
    }
  }
}

// The browser build's high word from two 32-bit halves equals the 128-bit product's for every
// table entry, on the numerators' extremes and random ones.
TEST(FastDivide, HalvesGiveTheHighWordOfTheFullProduct) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<uint32_t> any;
  for (int32_t d = 2; d <= FAST_DIVISOR_LIMIT; ++d) {
    const uint64_t c = FAST_DIVIDE_RECIPROCALS[d];
    for (uint32_t m : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, any(random), any(random), any(random)}) {
      const auto full = static_cast<uint32_t>((static_cast<unsigned __int128>(c) * m) >> 64);
      ASSERT_EQ(multiply_high_halves(c, m), full) << d << " * " << m;
    }
  }
}
