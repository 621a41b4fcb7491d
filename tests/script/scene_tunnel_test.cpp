#include <gtest/gtest.h>

#include "script/scenes.h"
#include "show_fixture.h"

// The tunnel enters from white: at its first moment the frame is the white picture at full
// weight (255 kept as 254), whatever the tube behind it.
TEST(SceneTunnel, StartsWhite) {
  REQUIRE_SHOW_DATA();
  scene_tunnel(129.2f);
  for (int i = 0; i < back_image.count; ++i) ASSERT_EQ(back_image.pixels[i], 0x00FEFEFEu) << i;
}

// From 140 s each finished frame is also kept in layers[3] for the energy scene; before, the
// layer is left alone.
TEST(SceneTunnel, KeepsItsFramesFromHundredForty) {
  REQUIRE_SHOW_DATA();
  gtex_fill(layers[3], 0x00123456);
  scene_tunnel(139.9f);
  for (int i = 0; i < layers[3].count; ++i) ASSERT_EQ(layers[3].pixels[i], 0x00123456u) << i;
  scene_tunnel(140.5f);
  for (int i = 0; i < layers[3].count; ++i) ASSERT_EQ(layers[3].pixels[i], back_image.pixels[i]);
}
