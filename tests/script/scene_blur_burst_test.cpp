#include "script/scene_blur_burst.h"

#include <gtest/gtest.h>

namespace {

// 64 as the burst begins (the float 170.4 lies a hair below the double), shrinking by 63 a
// second to trunc(64 - 37.17) = 26 in its last frames.
TEST(SceneBlurBurst, RadiusShrinksFrom64To26) {
  EXPECT_EQ(blur_burst_radius(170.4f), 64);
  EXPECT_EQ(blur_burst_radius(170.5f), 57);
  EXPECT_EQ(blur_burst_radius(170.99f), 26);
}

}  // namespace
