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

namespace {

// Share of pixels with a channel above 12, and the mean of all channels, 0..255.
struct Light {
  double lit_share;
  double mean;
};

Light light_of(const Image& image) {
  int lit = 0;
  double sum = 0;
  for (int i = 0; i < image.count; ++i) {
    const uint32_t p = image.pixels[i];
    const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    lit += r > 12 || g > 12 || b > 12;
    sum += r + g + b;
  }
  return {static_cast<double>(lit) / image.count, sum / (3.0 * image.count)};
}

}  // namespace

// The shaded filler leaves at most 63 of each channel, and less with distance, so the hull
// texture must live near the top of its range for the tube to show. Between the negative pulse
// and the energy texture, and under the energy texture's second pulse, most of the frame is
// the lit tube while its far end fades to dark.
TEST(SceneTunnel, TheTubeIsLitInItsPlainStretches) {
  REQUIRE_SHOW_DATA();
  for (const float t : {135.5f, 136.8f, 138.1f, 139.4f, 142.2f, 143.0f, 143.9f}) {
    scene_tunnel(t);
    const Light light = light_of(back_image);
    EXPECT_GE(light.lit_share, 0.60) << "at " << t << " s";
    EXPECT_GE(light.mean, 20.0) << "at " << t << " s";
  }
}
