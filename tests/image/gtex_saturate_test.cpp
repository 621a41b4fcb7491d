/*
 * Checks the saturating pixel operations against independent per-byte references: whole-image add
 * and subtract, a single-pixel add with its bounds, and a sprite add that darkens, swaps red and
 * blue and clips to a 512x288 work area. It also checks that the SSE2 add and subtract kernels
 * match the scalar ones. image_over wraps a vector as an Image, so results are read back from that
 * vector.
 */
#include "image/gtex_saturate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "tests/image/gtex_test_images.h"

namespace {

// Per-byte references over all four bytes.
uint32_t expected_add(uint32_t a, uint32_t b) {
  // channel(a, k) is byte k with k = 0 the lowest; each byte sum is capped at 255, so 0xFF + 0x01
  // gives 0xFF.
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) out |= std::min(255u, channel(a, k) + channel(b, k)) << (8 * k);
  return out;
}

uint32_t expected_sub(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    // The difference stops at 0, so 0x00 - 0x7F gives 0x00.
    out |= (channel(a, k) > channel(b, k) ? channel(a, k) - channel(b, k) : 0) << (8 * k);
  }
  return out;
}

// Independent sprite reference: each work-area pixel under the sprite gets the source pixel at
// its own row and column, darkened, with red and blue exchanged.
std::vector<uint32_t> expected_sprite(const std::vector<uint32_t>& dst,
                                      const std::vector<uint32_t>& src, int width, int height,
                                      int x, int y, int level) {
  std::vector<uint32_t> out = dst;
  // lift is at most 0: level 240 gives -15, which takes 15 off every colour byte, and level 255 or
  // more leaves the colour unchanged.
  const int lift = std::min(level, 255) - 255;
  for (int row = 0; row < 288; ++row) {
    for (int col = 0; col < 512; ++col) {
      // int64_t keeps col - x from overflowing when x or y is near INT_MIN or INT_MAX.
      const int64_t c = static_cast<int64_t>(col) - x, r = static_cast<int64_t>(row) - y;
      if (c < 0 || c >= width || r < 0 || r >= height) continue;
      // The source index comes from the pixel's own row and column, independent of any clipping on
      // the left or top.
      const uint32_t p = src[r * width + c];
      uint32_t colour = 0;
      for (int k = 0; k < 3; ++k) {
        const int darker = std::max(0, static_cast<int>(channel(p, k)) + lift);
        // Byte k moves to byte 2 - k, which exchanges bytes 0 and 2 and keeps byte 1. The source
        // alpha is dropped, so the top byte of colour is 0.
        colour |= static_cast<uint32_t>(darker) << (8 * (2 - k));
      }
      out[row * 512 + col] = expected_add(out[row * 512 + col], colour);
    }
  }
  return out;
}

}  // namespace

TEST(GtexSaturate, AddAndSubClampEveryByteIncludingAlpha) {
  struct Case {
    uint32_t dst, src, sum, difference;
  } cases[] = {
      {0x01FF8000, 0xFF01807F, 0xFFFFFF7F, 0x00FE0000},
      {0x10203040, 0x0F1F2F3F, 0x1F3F5F7F, 0x01010101},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000},
      {0x00000000, 0x80808080, 0x80808080, 0x00000000},
      {0x7F800001, 0x81800100, 0xFFFF0101, 0x00000001},
  };
  // Worked example from the first case: 0x01FF8000 + 0xFF01807F gives bytes 01+FF, FF+01 and
  // 80+80, which all cap at FF, and 00+7F = 7F. The difference is 0, FF-01 = FE, 0, 0, which is
  // 0x00FE0000.
  for (const Case& c : cases) {
    std::vector<uint32_t> sum = {c.dst}, difference = {c.dst}, src = {c.src};
    gtex_add(image_over(sum, 1, 1), image_over(src, 1, 1));
    gtex_sub(image_over(difference, 1, 1), image_over(src, 1, 1));
    EXPECT_EQ(sum[0], c.sum) << std::hex << c.dst << " + " << c.src;
    EXPECT_EQ(difference[0], c.difference) << std::hex << c.dst << " - " << c.src;
  }
  std::vector<uint32_t> dst = {5}, src = {5};
  gtex_add(image_over(dst, 0, 1), image_over(src, 1, 1));
  gtex_sub(image_over(dst, 0, 1), image_over(src, 1, 1));
  EXPECT_EQ(dst[0], 5u);  // n = 0 writes nothing
}

TEST(GtexAddPixel, WritesOnlyBelowTheBoundAndInsideTheImage) {
  std::vector<uint32_t> screen(512 * 384, 0x01010101);
  const Image image = image_over(screen, 512, 384);
  // Alpha 0x01 + 0xFF caps at 0xFF, and blue 0x01 + 0x10 = 0x11, giving 0xFF010111.
  gtex_add_pixel(image, 196511, 0xFF000010);
  // From 196512 up, nothing is written, even though the image has 512 * 384 = 196608 pixels;
  // negative indices, INT_MIN included, are not written either.
  gtex_add_pixel(image, 196512, 0x00000010);
  gtex_add_pixel(image, 196607, 0x00000010);
  gtex_add_pixel(image, -1, 0x00000010);
  gtex_add_pixel(image, INT_MIN, 0x00000010);
  gtex_add_pixel(image, 0, 0x00FF0000);
  EXPECT_EQ(screen[196511], 0xFF010111u);
  EXPECT_EQ(screen[196512], 0x01010101u);
  EXPECT_EQ(screen[196607], 0x01010101u);
  EXPECT_EQ(screen[0], 0x01FF0101u);

  // On a 2x2 image an index inside the show's bound but past the pixels is not written.
  std::vector<uint32_t> small(4 + 4, 0);
  gtex_add_pixel(image_over(small, 2, 2), 4, 0x01020304);
  gtex_add_pixel(image_over(small, 2, 2), 3, 0x01020304);
  EXPECT_EQ(small, (std::vector<uint32_t>{0, 0, 0, 0x01020304, 0, 0, 0, 0}));
}

TEST(GtexAddSprite, LevelDarkensAndRedAndBlueChangePlaces) {
  struct Case {
    int level;
    uint32_t added;
  } cases[] = {
      {255, 0x00332211}, {300, 0x00332211}, {240, 0x00241302}, {0, 0}, {-1000, 0}, {INT_MIN, 0},
  };
  for (const Case& c : cases) {
    // 0xAA112233 has blue 0x33, green 0x22 and red 0x11. Swapped and with its alpha dropped, that
    // is 0x00332211, and level 240 takes 15 off each byte to give 0x00241302. Levels above 255 act
    // as 255, and 0 or below erase the colour.
    std::vector<uint32_t> work(512 * 288, 0x01000001), sprite = {0xAA112233};
    gtex_add_sprite(image_over(work, 512, 288), image_over(sprite, 1, 1), 5, 7, c.level);
    EXPECT_EQ(work[7 * 512 + 5], expected_add(0x01000001, c.added)) << "level " << c.level;
    // The pixel to the left of the sprite must stay untouched.
    EXPECT_EQ(work[7 * 512 + 4], 0x01000001u);
  }
}

// A 4x3 sprite of distinct pixels placed across each edge and corner, at the very edges and
// wholly outside; the reference picks the source pixel by its own row and column, so a sprite
// that skipped hidden columns without advancing would differ.
TEST(GtexAddSprite, ClipsToTheWorkAreaWhileTheSourceIndexAdvances) {
  std::vector<uint32_t> sprite(12);
  // Every pixel differs, from 0x00131211 for i = 0 up to 0x00CFCECD, so a source pixel taken from
  // the wrong place shows up.
  for (int i = 0; i < 12; ++i) sprite[i] = 0x00101010u * static_cast<uint32_t>(i + 1) + 0x00030201u;
  const std::pair<int, int> positions[] = {
      {100, 100}, {510, 50}, {60, 286}, {510, 286},   {-2, -1},          {-3, 285},
      {509, -2},  {512, 0},  {513, 0},  {0, 288},     {0, 289},          {-4, 0},
      {-5, 0},    {0, -3},   {0, -4},   {INT_MAX, 0}, {INT_MIN, INT_MIN}};
  for (const auto& [x, y] : positions) {
    // 64 extra words past the work area catch any write beyond row 287, because the whole vector
    // is compared.
    std::vector<uint32_t> work(512 * 288 + 64, 0x00F00000);
    const std::vector<uint32_t> expected = expected_sprite(work, sprite, 4, 3, x, y, 250);
    gtex_add_sprite(image_over(work, 512, 288), image_over(sprite, 4, 3), x, y, 250);
    EXPECT_EQ(work, expected) << "at " << x << ", " << y;
  }
}

// Add, sub, add_pixel and the sprite on seeded images against per-byte formulas, checksums
// pinned.
TEST(GtexSaturate, SeededSweepMatchesPerByteFormulas) {
  srand15(31337);
  const std::vector<uint32_t> dst0 = random_pixels(512 * 288);
  const std::vector<uint32_t> src0 = random_pixels(512 * 288);
  std::vector<uint32_t> src = src0;

  std::vector<uint32_t> dst = dst0, expected(dst0.size());
  for (size_t i = 0; i < dst0.size(); ++i) expected[i] = expected_add(dst0[i], src0[i]);
  gtex_add(image_over(dst, 512, 288), image_over(src, 512, 288));
  EXPECT_EQ(checksum(dst), checksum(expected));
  // The pinned checksum ties the reference itself to seed 31337, so a change in either the
  // reference or the generator shows up.
  EXPECT_EQ(checksum(expected), 3040073234u);

  dst = dst0;
  for (size_t i = 0; i < dst0.size(); ++i) expected[i] = expected_sub(dst0[i], src0[i]);
  gtex_sub(image_over(dst, 512, 288), image_over(src, 512, 288));
  EXPECT_EQ(checksum(dst), checksum(expected));
  EXPECT_EQ(checksum(expected), 473204077u);

  dst = dst0;
  expected = dst0;
  for (int draw = 0; draw < 5000; ++draw) {
    // Indices are multiples of 8, and repeats add onto each other in both dst and expected.
    const int index = (rand15() << 3) % (512 * 288);
    const uint32_t colour = src0[draw];
    expected[index] = expected_add(expected[index], colour);
    gtex_add_pixel(image_over(dst, 512, 288), index, colour);
  }
  EXPECT_EQ(checksum(dst), checksum(expected));
  EXPECT_EQ(checksum(expected), 616764991u);

  dst = dst0;
  // Placed at (400, 220), the 200x120 sprite shows 112 columns and 68 rows; the rest is clipped on
  // the right and bottom.
  expected = expected_sprite(dst0, src0, 200, 120, 400, 220, 180);
  gtex_add_sprite(image_over(dst, 512, 288), image_over(src, 200, 120), 400, 220, 180);
  EXPECT_EQ(checksum(dst), checksum(expected));
  EXPECT_EQ(checksum(expected), 2800267909u);
}

// The SSE2 add and sub against their scalar references on misaligned buffers of every test
// length; guard words past n must come through untouched.
TEST(GtexSaturate, Sse2KernelsMatchScalar) {
  using Kernel = void (*)(uint32_t*, const uint32_t*, int);
  const struct {
    const char* name;
    Kernel scalar, sse2;
  } kernels[] = {{"add", gtex_add_scalar, gtex_add_sse2}, {"sub", gtex_sub_scalar, gtex_sub_sse2}};
  srand15(99);
  for (int n : KERNEL_LENGTHS) {
    // Nine extra words leave one guard word before the data and several after it for any test
    // length n.
    const std::vector<uint32_t> dst0 = random_pixels(n + 9);
    const std::vector<uint32_t> src = random_pixels(n + 9);
    for (const auto& k : kernels) {
      std::vector<uint32_t> scalar = dst0, sse2 = dst0;
      // Starting one 4-byte word into each vector moves the buffers away from the vector's own
      // alignment.
      k.scalar(scalar.data() + 1, src.data() + 1, n);
      k.sse2(sse2.data() + 1, src.data() + 1, n);
      EXPECT_EQ(scalar, sse2) << k.name << ", n = " << n;
      // The guard word before the data must be unchanged.
      EXPECT_EQ(scalar[0], dst0[0]) << k.name << ", n = " << n;
      EXPECT_TRUE(std::equal(scalar.begin() + 1 + n, scalar.end(), dst0.begin() + 1 + n))
          << k.name << " wrote past n = " << n;
    }
  }
}
