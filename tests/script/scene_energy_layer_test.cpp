#include "script/scene_energy_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "image/gtex_copy.h"
#include "script/scenes.h"
#include "tests/script/show_fixture.h"

namespace {

uint32_t add_bytes(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    sum |= std::min(255u, (a >> shift & 255) + (b >> shift & 255)) << shift;
  }
  return sum;
}

// The layer at `level` of 255 over black, as the crossfade weighs it (alpha 0).
uint32_t faded(uint32_t pixel, int level) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) out |= ((pixel >> shift & 255) * level >> 8) << shift;
  return out;
}

// Over the picture below (here the bg4 picture): 187-191 s the layer rises from black and is
// added; at exactly 191 s it is neither faded nor copied, only added once at full strength;
// 191-195 s it replaces the picture and is added to itself; from 195 s it is shown alone.
TEST(SceneEnergy, RisesThenReplacesThePicture) {
  REQUIRE_SHOW_DATA();
  struct Case {
    float t;
    int level;  // of the layer; 0 for no fade
    bool replaces, adds;
  } cases[] = {{190.0f, 191, false, true},
               {191.0f, 0, false, true},
               {193.0f, 0, true, true},
               {196.0f, 0, true, false}};
  const Image& below = pictures[PIC_BG4];
  for (const Case& c : cases) {
    draw_energy_layer(c.t);
    const std::vector<uint32_t> layer(layers[2].pixels, layers[2].pixels + layers[2].count);
    gtex_copy(back_image, below);
    scene_energy_layer(c.t);
    for (int i = 0; i < back_image.count; ++i) {
      const uint32_t shown = c.level > 0 ? faded(layer[i], c.level) : layer[i];
      uint32_t expected = c.replaces ? shown : below.pixels[i];
      if (c.adds) expected = add_bytes(expected, shown);
      ASSERT_EQ(back_image.pixels[i], expected) << c.t << " at " << i;
    }
  }
}

// Block 17 draws nothing while block 18 replaces its picture: at 191 s it still draws, after
// it the frame is left to the energy layer.
TEST(SceneEnergy, RotozoomStopsOnceCovered) {
  REQUIRE_SHOW_DATA();
  constexpr uint32_t MARK = 0x00123456;
  struct Case {
    float t;
    bool draws;
  } cases[] = {{191.0f, true}, {191.05f, false}, {196.0f, false}};
  for (const Case& c : cases) {
    gtex_fill(back_image, MARK);
    scene_rotozoom(c.t);
    const bool untouched = std::all_of(back_image.pixels, back_image.pixels + back_image.count,
                                       [](uint32_t p) { return p == MARK; });
    EXPECT_EQ(untouched, !c.draws) << c.t;
  }
}

}  // namespace
