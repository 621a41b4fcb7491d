/*
 * Checks the basic Image helpers: create, fill and free; the row offset table and the 512x288
 * scratch image that gtex_init builds; the in_view bounds of the work area; and mul16's rounding.
 */
#include "image/gtex.h"

#include <gtest/gtest.h>

#include "core/fixed16.h"

TEST(Gtex, CreateFillsAndDescribesTheBuffer) {
  Image image = gtex_create(3, 2, 0x00ABCDEF);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.count, 6);
  EXPECT_EQ(image.byteCount, 24);
  // bytes and pixels point to the same memory, seen byte by byte and pixel by pixel.
  EXPECT_EQ(static_cast<void*>(image.bytes), static_cast<void*>(image.pixels));
  for (int i = 0; i < image.count; ++i) EXPECT_EQ(image.pixels[i], 0x00ABCDEFu);
  EXPECT_EQ(image.bytes[0], 0xEF);  // blue is the lowest byte in memory
  EXPECT_EQ(image.bytes[2], 0xAB);
  gtex_free(image);
  // gtex_free sets pixels back to nullptr in the image passed to it.
  EXPECT_EQ(image.pixels, nullptr);
}

TEST(Gtex, FillWritesOnlyTheFirstCountPixels) {
  Image image = gtex_create(4, 1, 7);
  // head shares image's pixels, so lowering its count limits gtex_fill to the first pixels.
  Image head = image;
  head.count = 2;
  gtex_fill(head, 9);
  EXPECT_EQ(image.pixels[0], 9u);
  EXPECT_EQ(image.pixels[1], 9u);
  EXPECT_EQ(image.pixels[2], 7u);
  head.count = 0;
  gtex_fill(head, 1);
  EXPECT_EQ(image.pixels[0], 9u);
  gtex_free(image);
}

TEST(Gtex, InitBuildsRowOffsetsAndScratch) {
  gtex_init();
  EXPECT_EQ(gtex_row_offset[0], 0);
  EXPECT_EQ(gtex_row_offset[1], 512);
  EXPECT_EQ(gtex_row_offset[287], 287 * 512);
  EXPECT_EQ(gtex_scratch_image.width, 512);
  EXPECT_EQ(gtex_scratch_image.height, 288);
  // 147455 is 512 * 288 - 1, the scratch image's last pixel.
  EXPECT_EQ(gtex_scratch_image.pixels[147455], 0u);
}

TEST(Gtex, InViewIsTheWorkArea) {
  EXPECT_TRUE(in_view(0, 0));
  EXPECT_TRUE(in_view(511, 287));
  EXPECT_FALSE(in_view(-1, 0));
  EXPECT_FALSE(in_view(512, 0));
  EXPECT_FALSE(in_view(0, 288));
}

// mul16 rounds a * b / 65536 to nearest with halves away from zero, as MulDiv does.
TEST(Mul16, RoundsToNearestHalvesAwayFromZero) {
  struct Case {
    int32_t a, b, expected;
  } cases[] = {
      {65536, 65536, 65536},
      {3, 65536 / 2, 2},  // 1.5 -> 2
      {-3, 65536 / 2, -2},
      {1, 65536 / 2, 1},  // -1.5 -> -2, 0.5 -> 1
      {-1, 65536 / 2, -1},
      {1, 32767, 0},  // -0.5 -> -1, just under half -> 0
      {-1, 32767, 0},
      {5 << 16, -1114, -5570},      // 16.16 products keep their sign
      {100 << 16, 65535, 6553500},  // exact: 100 * 65535
      {0x40000000, 4, 65536},
      {-0x40000000, 4, -65536},  // 64-bit intermediate
  };
  // Each case is checked against its expected product, rounded to the nearest whole number.
  for (const Case& c : cases) EXPECT_EQ(mul16(c.a, c.b), c.expected) << c.a << " * " << c.b;
}
