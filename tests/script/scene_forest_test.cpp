#include "script/scene_forest.h"

#include <gtest/gtest.h>

#include <cmath>

// Every float time of the block, one after the other: the pulse never leaves 1..33. It reaches
// 1 and 32; 33 would need a cosine of exactly 1.
TEST(SceneForest, CreditsBlurRadiusStaysWithinOneToThirtyThree) {
  int low = 1000, high = -1000;
  for (float t = 65; t < 81; t = std::nextafter(t, 81.0f)) {
    const int radius = credits_blur_radius(t);
    low = std::min(low, radius);
    high = std::max(high, radius);
  }
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 32);
}

TEST(SceneForest, EachCreditsPlateHoldsForItsHalfOpenInterval) {
  struct Case {
    float t;
    int plate;
  } cases[] = {{65.99f, -1}, {66, 0},     {68.49f, 0}, {68.5f, -1}, {69.5f, 1}, {72, -1},
               {73, 2},      {75.5f, -1}, {76.5f, 3},  {78.99f, 3}, {79, -1}};
  for (const Case& c : cases) EXPECT_EQ(credits_plate(c.t), c.plate) << "t " << c.t;
}
