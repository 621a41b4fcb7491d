#include "core/mathlib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

// Uniform in [lo, hi) from the raw bits of a fixed generator.
double uniform(std::mt19937_64& random, double lo, double hi) {
  return lo + (hi - lo) * static_cast<double>(random() >> 11) * 0x1p-53;
}

// The error of `value` in units in the last place of the double nearest `exact`.
double ulps(double value, long double exact) {
  const double nearest = static_cast<double>(exact);
  const double ulp = std::nextafter(std::fabs(nearest), INF) - std::fabs(nearest);
  return static_cast<double>(std::fabs(static_cast<long double>(value) - exact) / ulp);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The x87 extended functions (64-bit significands) are the reference: their own error is
// about 2^-11 of a double's ulp.
TEST(Mathlib, SineAndCosineStayWithinOneUlp) {
  std::mt19937_64 random(7);
  struct Range {
    double lo, hi;
  };
  // The kernels' own interval, the show's angles, and arguments within 2^-30 of a multiple
  // of pi/2, where the reduction cancels most of the bits.
  for (const Range range : {Range{-0.8, 0.8}, Range{-2000, 2000}}) {
    for (int i = 0; i < 100000; ++i) {
      const double x = uniform(random, range.lo, range.hi);
      ASSERT_LT(ulps(math_sin(x), sinl(x)), 1.0) << "sin " << x;
      ASSERT_LT(ulps(math_cos(x), cosl(x)), 1.0) << "cos " << x;
    }
  }
  for (int k = -1300; k <= 1300; ++k) {
    const double x = k * (PI / 2) + uniform(random, -0x1p-30, 0x1p-30);
    ASSERT_LT(ulps(math_sin(x), sinl(x)), 1.0) << "sin " << x;
    ASSERT_LT(ulps(math_cos(x), cosl(x)), 1.0) << "cos " << x;
  }
}

// msun's atan2 reaches 1.45 ulp where x < 0 (pi minus the arctangent rounds twice).
TEST(Mathlib, ArcTangentStaysWithinTwoUlpsInEveryQuadrant) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    // Ratios from 2^-8 to 2^8 cover every reduction interval of atan.
    const double y = uniform(random, -512, 512);
    const double x = uniform(random, -512, 512) * std::exp2(uniform(random, -8, 8));
    ASSERT_LT(ulps(math_atan2(y, x), atan2l(y, x)), 2.0) << "atan2 " << y << ", " << x;
  }
}

TEST(Mathlib, SpecialArgumentsGiveTheCLibraryResults) {
  struct Case {
    double y, x;
  };
  const Case cases[] = {{0.0, 1.0},      {-0.0, 1.0},      {0.0, -1.0}, {-0.0, -1.0}, {1.0, 0.0},
                        {-1.0, -0.0},    {INF, INF},       {-INF, INF}, {INF, -INF},  {-INF, -INF},
                        {1.0, INF},      {-1.0, INF},      {1.0, -INF}, {-1.0, -INF}, {INF, 3.0},
                        {1e300, 1e-300}, {1e-300, -1e300}, {0.5, 1.0},  {-2.5, 1.0}};
  for (const Case c : cases) {
    EXPECT_TRUE(same_bits(math_atan2(c.y, c.x), std::atan2(c.y, c.x))) << c.y << ", " << c.x;
  }
  EXPECT_TRUE(std::isnan(math_atan2(NAN_VALUE, 1.0)));
  EXPECT_TRUE(std::isnan(math_atan2(1.0, NAN_VALUE)));
  for (const double x : {0.0, -0.0, 1e-300, -1e-9}) {
    EXPECT_TRUE(same_bits(math_sin(x), x)) << x;
    EXPECT_EQ(math_cos(x), 1.0) << x;
  }
  for (const double x : {INF, -INF, NAN_VALUE}) {
    EXPECT_TRUE(std::isnan(math_sin(x))) << x;
    EXPECT_TRUE(std::isnan(math_cos(x))) << x;
  }
}

TEST(Mathlib, PowerIsCorrectlyRounded) {
  struct Case {
    double x;
    int n;
    double expected;
  };
  const Case cases[] = {
      {0.7, 0, 1.0},
      {0.0, 16, 0.0},
      {-2.0, 3, -8.0},
      {1.5, 2, 2.25},
      {0.1, 1, 0.1},
      // A light's intensity on a metaball face, where glibc's pow gives 0x1.491fd4c140a73p-3,
      // one ulp below the exact power rounded once.
      {0x1.c8b776p-1, 16, 0x1.491fd4c140a74p-3},
  };
  for (const Case c : cases) {
    EXPECT_TRUE(same_bits(math_pow(c.x, c.n), c.expected)) << c.x << "^" << c.n;
  }
  // The reference squares in extended precision, within 2^-9 ulp of the exact power.
  std::mt19937_64 random(13);
  for (int i = 0; i < 200000; ++i) {
    const auto x = static_cast<float>(uniform(random, 0, 1));  // the shading's float intensities
    long double reference = x;
    for (int k = 0; k < 4; ++k) reference *= reference;
    ASSERT_LE(ulps(math_pow(x, 16), reference), 0.5 + 0x1p-9) << x;
  }
}

// The point of these routines is that every build gets the same bits: any change to them, or
// to how they are compiled (a fused multiply-add, reassociation), changes this checksum.
TEST(Mathlib, ResultsArePinnedToTheBit) {
  std::mt19937_64 random(17);
  uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ull;
  };
  for (int i = 0; i < 50000; ++i) {
    const double x = uniform(random, -2000, 2000);
    mix(math_sin(x));
    mix(math_cos(x));
    mix(math_atan2(x, uniform(random, -512, 512)));
    mix(math_pow(uniform(random, 0, 1), 16));
  }
  EXPECT_EQ(hash, 12040696791486719141u);
}

}  // namespace
