/*
 * Checks which flash is chosen at a given time, and that drawing the flash scene leaves back_image
 * equal, pixel for pixel, to that flash's image; the drawing test skips when the show data is
 * missing.
 */
#include "script/scene_flashes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "script/scenes.h"
#include "show_fixture.h"

namespace {

bool same_pixels(const Image& a, const Image& b) {
  // Comparing the counts first keeps memcmp within the shorter buffer.
  return a.count == b.count && std::memcmp(a.pixels, b.pixels, a.count * sizeof a.pixels[0]) == 0;
}

}  // namespace

// The latest flash whose time has come fills the frame; the tenth never shows.
TEST(SceneFlashes, LatestFlashWhoseTimeHasCome) {
  struct Case {
    float t;
    int shown;
  } cases[] = {{127.554f, -1}, {127.555f, 0}, {127.7f, 0},   {127.706f, 1},
               {128.0f, 2},    {129.1f, 8},   {129.317f, 8}, {129.318f, 9}};
  for (const Case& c : cases) EXPECT_EQ(flash_shown(c.t), c.shown) << "t " << c.t;
}

TEST(SceneFlashes, FrameIsTheFlashImage) {
  REQUIRE_SHOW_DATA();
  scene_flashes(128.0f);
  EXPECT_TRUE(same_pixels(back_image, flash_images[2]));
  scene_flashes(129.1f);
  EXPECT_TRUE(same_pixels(back_image, flash_images[8]));
}
