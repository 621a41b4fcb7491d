// One checksum per block of the timeline: the frame a viewer sees at a fixed time and seed,
// played from demo time 0 at 10 frames a second. Each value was recorded after looking at
// its frame (demo_render --fps 10 --at T); a change to any scene's picture shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "driver/render_show.h"
#include "script/show_data.h"

namespace {

constexpr int FPS = 10;

struct Golden {
  int block;
  int frame;  // demo time frame / FPS
  uint32_t checksum;
};

// clang-format off
constexpr Golden GOLDEN[] = {
    { 1,   90, 0x5C533F19},  // 9.0 s: the plate risen to the top
    { 2,  230, 0xBD284E5B},  // 23.0 s: the swirled panel on the left
    { 3,  377, 0xC456C9E3},  // 37.7 s: the torus in its rise over the moon and the picture
    { 3,  575, 0x49009247},  // 57.5 s: the grid layers with caption 7
    { 4,  700, 0x2E72EE3D},  // 70.0 s: credits 2 in relief over the smeared, shaken clip
    { 4,  785, 0x1E45EFDD},  // 78.5 s: scattered clip, blurred credits 4, the light
    { 6,  800, 0x24B253E8},  // 80.0 s: the clip half sunk into noise
    { 5,  820, 0x64512175},  // 82.0 s: greetings rising out of noise
    { 5,  998, 0x867EF372},  // 99.8 s: greetings with dark grain
    { 8, 1194, 0xF685199B},  // 119.4 s: the bird drawing, caption 2 fading out
    { 9, 1280, 0x0C23E937},  // 128.0 s: the third flash
    {10, 1335, 0x524B96EC},  // 133.5 s: the tunnel in its negative
    {11, 1425, 0xE26559D5},  // 142.5 s: the energy texture's second pulse over the tunnel
    {12, 1445, 0xB6388060},  // 144.5 s: half faded to black
    {13, 1500, 0xDE5E146B},  // 150.0 s: the sphere and its rays under the first caption
    {14, 1600, 0xED50F627},  // 160.0 s: the flicker showing the peace picture
    {15, 1655, 0x345339A5},  // 165.5 s: the lit metaballs fading back from their negative
    {16, 1707, 0xA3F54497},  // 170.7 s: the blur burst over the stroked metaballs
    {15, 1750, 0x0EDE159F},  // 175.0 s: the metaballs with their normal strokes
    {17, 1820, 0x6F5AC186},  // 182.0 s: the rotozoom with its two strips
    {18, 1890, 0x559F19FE},  // 189.0 s: the energy layer rising over the rotozoom
    {18, 1930, 0xC5757DF5},  // 193.0 s: the energy layer added to itself
    {19, 2100, 0x3115C7A1},  // 210.0 s: the strands under the last caption
    {20, 2250, 0x02073CED},  // 225.0 s: the picture with its rays
    {21, 2310, 0x462ED426},  // 231.0 s: the dissolve to the closing picture
    {21, 2429, 0x7CD42CA3},  // 242.9 s: the closing picture, the last frame of the show
};
// clang-format on

// FNV-1a over the colour bytes of every pixel (the alpha byte is not part of the picture).
uint32_t checksum(const Image& image) {
  uint32_t hash = 2166136261u;
  for (int32_t i = 0; i < image.count; ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      hash = (hash ^ (image.pixels[i] >> shift & 0xFF)) * 16777619u;
    }
  }
  return hash;
}

TEST(GoldenFrames, EveryBlockDrawsItsRecordedPicture) {
  if (!std::filesystem::is_directory(TOLVEK_TEST_TREE)) GTEST_SKIP() << "no data tree";
  render_start(TOLVEK_TEST_TREE, RENDER_DEFAULT_SEED, false);
  int frame = 0;
  for (const Golden& golden : GOLDEN) {
    for (; frame <= golden.frame; ++frame) render_frame(frame / double(FPS));
    char actual[16];
    std::snprintf(actual, sizeof actual, "0x%08X", checksum(back_image));
    EXPECT_EQ(checksum(back_image), golden.checksum)
        << "block " << golden.block << " at frame " << golden.frame << " gives " << actual;
  }
}

}  // namespace
