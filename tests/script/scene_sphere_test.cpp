#include "script/scene_sphere.h"

#include <gtest/gtest.h>

#include <cmath>

#include "script/scenes.h"
#include "tests/script/show_fixture.h"

namespace {

// a = 10 sin 0.02t, wound back by t - 149 while the first caption holds and by t - 157.9 from
// 157.5 s; b = 8 sin 0.03t + t; c = 0. The wind-back ends at 153 s with a jump back up.
TEST(SceneSphere, AnglesFollowTheCaptions) {
  struct Case {
    float t;
    double a;
  } cases[] = {
      {146.0f, 10 * std::sin(2.92)},           {150.0f, 10 * std::sin(3.0) - 1},
      {152.99f, 10 * std::sin(3.0598) - 3.99}, {153.0f, 10 * std::sin(3.06)},
      {157.4f, 10 * std::sin(3.148)},          {157.5f, 10 * std::sin(3.15) + 0.4},
      {159.0f, 10 * std::sin(3.18) - 1.1},
  };
  for (const Case& c : cases) {
    const Vec3 angles = sphere_angles(c.t);
    EXPECT_NEAR(angles.x, c.a, 2e-4) << c.t;
    EXPECT_NEAR(angles.y, 8 * std::sin(0.03 * c.t) + c.t, 2e-4) << c.t;
    EXPECT_EQ(angles.z, 0.0f) << c.t;
  }
  EXPECT_NEAR(sphere_angles(150.0f).x, 0.411, 1e-3);
}

// The jitter never writes the bottom row and right column, and the ray layer is added over
// them every frame: the two black lines must cover all of them, the corner included, or the
// added rays pile up there frame after frame.
TEST(SceneSphere, BottomRowAndRightColumnStayBlack) {
  REQUIRE_SHOW_DATA();
  gtex_fill(back_image, 0x00FFFFFF);
  for (const float t : {145.0f, 150.0f, 156.0f}) {
    scene_sphere(t);
    for (int x = 0; x < FRAME_WIDTH; ++x) {
      ASSERT_EQ(back_image.pixels[(FRAME_HEIGHT - 1) * FRAME_WIDTH + x] & 0x00FFFFFF, 0u) << x;
    }
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
      ASSERT_EQ(back_image.pixels[y * FRAME_WIDTH + FRAME_WIDTH - 1] & 0x00FFFFFF, 0u) << y;
    }
  }
}

// The ball shares the tunnel's bright hull texture, and its glow is added on top: the plates
// must keep their colour under it. A near-white texture turns the ball into a white disc
// (about a sixth of the frame saturated white at 151.7 s).
TEST(SceneSphere, TheBallKeepsItsColourUnderItsGlow) {
  REQUIRE_SHOW_DATA();
  for (const float t : {147.0f, 151.7f, 156.0f}) {
    scene_sphere(t);
    int white = 0;
    for (int i = 0; i < back_image.count; ++i) {
      white += (back_image.pixels[i] & 0x00FFFFFF) == 0x00FFFFFF;
    }
    EXPECT_LT(white, back_image.count / 12) << "at " << t << " s";
  }
}

}  // namespace
