#include "script/scene_flicker.h"

#include <gtest/gtest.h>

#include "script/scenes.h"
#include "tests/script/show_fixture.h"

namespace {

constexpr uint32_t MARK = 0x00123456;

// fmod(t, 0.4) >= 0.2 copies the peace picture, fmod(t + 0.45, 0.2) >= 0.1 draws the metaballs
// negative over whatever is there; with neither the previous frame stays. The second phase
// follows from the first: 0.22 gives 0.07 (peace unchanged), 0.02 gives 0.07 (neither), 0.1
// gives 0.15 (negative alone), 0.3 gives 0.15 (both, the negative on top).
TEST(SceneFlicker, ShowsPeaceTheNegativeOrThePreviousFrame) {
  REQUIRE_SHOW_DATA();
  struct Case {
    float t;
    bool peace, negative;
  } cases[] = {
      {159.82f, true, false}, {159.62f, false, false}, {159.7f, false, true}, {159.9f, true, true}};
  const Image& peace = pictures[PIC_PEACE];
  const Image& metaballs_picture = pictures[PIC_METABALLS];
  for (const Case& c : cases) {
    EXPECT_EQ(flicker_shows_peace(c.t), c.peace) << c.t;
    EXPECT_EQ(flicker_shows_negative(c.t), c.negative) << c.t;
    gtex_fill(back_image, MARK);
    scene_flicker(c.t);
    for (int i = 0; i < back_image.count; ++i) {
      const uint32_t got = back_image.pixels[i];
      if (c.negative) {
        ASSERT_EQ(got & 0x00FFFFFF, ~metaballs_picture.pixels[i] & 0x00FFFFFF) << c.t;
      } else if (c.peace) {
        ASSERT_EQ(got, peace.pixels[i]) << c.t << " at " << i;
      } else {
        ASSERT_EQ(got, MARK) << c.t;
      }
    }
  }
}

}  // namespace
