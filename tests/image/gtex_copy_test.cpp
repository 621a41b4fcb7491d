/*
 * Tests the copy routines: a plain copy of the first src.count pixels, a letterbox copy into a
 * taller screen, copies that skip a key word or any pixel with a channel equal to its key, and a
 * clipped blit at an offset. Hand cases pin the rules. Per-pixel references defined here cover the
 * blit clipping and the keyed copies, and a seeded sweep checks the routines against them with
 * pinned checksums.
 */
#include "image/gtex_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/image/gtex_test_images.h"

namespace {

// Independent blit reference: every dst pixel asks whether some src pixel lands on it.
std::vector<uint32_t> expected_blit(const std::vector<uint32_t>& dst, int dst_width, int dst_height,
                                    const std::vector<uint32_t>& src, int src_width, int src_height,
                                    int x, int y) {
  // The output starts as the destination, so pixels that no source pixel reaches keep their old
  // value.
  std::vector<uint32_t> out = dst;
  for (int row = 0; row < dst_height; ++row) {
    for (int col = 0; col < dst_width; ++col) {
      // 64-bit arithmetic keeps col - x and row - y exact for the extreme positions in the tests,
      // such as x = -2147483647.
      const int64_t c = static_cast<int64_t>(col) - x, r = static_cast<int64_t>(row) - y;
      if (c >= 0 && c < src_width && r >= 0 && r < src_height) {
        // At x = -1, destination column 0 takes source column 1. A destination column past x +
        // src_width - 1 keeps its value instead of taking a pixel from the next source row.
        out[row * dst_width + col] = src[r * src_width + c];
      }
    }
  }
  return out;
}

bool keyed_out_rgb(uint32_t pixel, int k0, int k1, int k2) {
  // Only each key's low byte is compared, and alpha never is. One matching channel is enough to
  // skip the pixel.
  return channel(pixel, 0) == static_cast<uint32_t>(k0 & 0xFF) ||
         channel(pixel, 1) == static_cast<uint32_t>(k1 & 0xFF) ||
         channel(pixel, 2) == static_cast<uint32_t>(k2 & 0xFF);
}

}  // namespace

// Three pixels are copied with their alpha bytes. The untouched fourth word shows the copy stops
// at the source's count, and a zero-width source copies nothing.
TEST(GtexCopy, CopiesAllFourBytesOfSrcCount) {
  std::vector<uint32_t> dst = {1, 2, 3, 4}, src = {0xFF000001, 0x80FFFFFF, 0x12345678, 9};
  gtex_copy(image_over(dst, 3, 1), image_over(src, 3, 1));
  EXPECT_EQ(dst, (std::vector<uint32_t>{0xFF000001, 0x80FFFFFF, 0x12345678, 4}));
  gtex_copy(image_over(dst, 4, 1), image_over(src, 0, 1));
  EXPECT_EQ(dst[3], 4u);
}

// 384 - 288 leaves 96 rows, split into bands of 48 above and below, so the work image lands in
// rows 48 to 335.
TEST(GtexCopy, LetterboxLeavesTheBandsAlone) {
  std::vector<uint32_t> screen(512 * 384, 0xDEADBEEF), work(512 * 288);
  for (size_t i = 0; i < work.size(); ++i) work[i] = static_cast<uint32_t>(i) | 0xFF000000;
  gtex_copy_letterbox(image_over(screen, 512, 384), image_over(work, 512, 288));
  for (int i = 0; i < 48 * 512; ++i) ASSERT_EQ(screen[i], 0xDEADBEEF) << i;
  for (int i = 0; i < 288 * 512; ++i) ASSERT_EQ(screen[48 * 512 + i], work[i]) << i;
  for (int i = 336 * 512; i < 384 * 512; ++i) ASSERT_EQ(screen[i], 0xDEADBEEF) << i;
}

// The key is matched against the whole 32-bit word, so 0xFFFFFFFF, which differs from the key only
// in alpha, is copied.
TEST(GtexCopyKey, SkipsOnlyTheWholeKeyWord) {
  std::vector<uint32_t> dst = {7, 7, 7, 7};
  std::vector<uint32_t> src = {0x00FFFFFF, 0xFFFFFFFF, 0x00FFFFFE, 0x00FFFFFF};
  gtex_copy_key(image_over(dst, 3, 1), image_over(src, 3, 1), 0x00FFFFFF);
  EXPECT_EQ(dst,
            (std::vector<uint32_t>{7, 0xFFFFFFFF, 0x00FFFFFE, 7}));  // alpha is part of the word
}

// The keys 0x1FF, -1 and 0x7F act as 0xFF, 0xFF and 0x7F. A red of 0x7F is skipped, a red of 0xFF
// is copied, and a blue of 0xFF matches the first key.
TEST(GtexCopyKeyRgb, AnyChannelEqualToItsKeySkipsThePixel) {
  struct Case {
    int k0, k1, k2;
    uint32_t pixel;
    bool copied;
  } cases[] = {
      {255, 255, 255, 0x00FFFFFF, false},  // white
      {255, 255, 255, 0x00FF0000, false},  // pure red: one channel equal is enough
      {255, 255, 255, 0x0000FF00, false},
      {255, 255, 255, 0x000000FF, false},
      {255, 255, 255, 0xFF808080, true},  // alpha 255 is not a channel
      {255, 255, 255, 0x00FEFEFE, true},
      {0x1FF, -1, 0x7F, 0x007F0000, false},  // only the keys' low bytes count
      {0x1FF, -1, 0x7F, 0x00FF0000, true},
      {0x1FF, -1, 0x7F, 0x000000FF, false},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> dst = {0x01020304}, src = {c.pixel};
    gtex_copy_key_rgb(image_over(dst, 1, 1), image_over(src, 1, 1), c.k0, c.k1, c.k2);
    EXPECT_EQ(dst[0], c.copied ? c.pixel : 0x01020304u) << std::hex << c.pixel;
  }
}

// A 3x2 source at every kind of position over a 6x5 destination: inside, across each side and
// corner, and wholly outside. A row cut at one side must not continue on the next row.
TEST(GtexBlit, ClipsToTheDestinationWithoutWrapping) {
  const std::vector<uint32_t> src = {0xA1000001, 0xA2000002, 0xA3000003,
                                     0xB1000004, 0xB2000005, 0xB3000006};
  // The last positions put the source near the int limits, where x plus the source width passes
  // INT_MAX.
  const std::pair<int, int> positions[] = {{1, 1},
                                           {0, 0},
                                           {3, 3},
                                           {-1, 2},
                                           {-2, 2},
                                           {4, 1},
                                           {5, 1},
                                           {2, -1},
                                           {1, 4},
                                           {-2, -1},
                                           {5, 4},
                                           {4, -1},
                                           {6, 0},
                                           {-3, 0},
                                           {0, 5},
                                           {0, -2},
                                           {100, 100},
                                           {-2147483647, 0},
                                           {2147483647, 2147483647}};
  for (const auto& [x, y] : positions) {
    std::vector<uint32_t> dst(6 * 5, 0x11111111);
    const std::vector<uint32_t> expected = expected_blit(dst, 6, 5, src, 3, 2, x, y);
    // The blit gets its own copy of the source, so src stays the reference for every position.
    std::vector<uint32_t> s = src;
    gtex_blit(image_over(dst, 6, 5), image_over(s, 3, 2), x, y);
    EXPECT_EQ(dst, expected) << "at " << x << ", " << y;
  }
}

// Sources of zero width and of zero height both leave the destination unchanged.
TEST(GtexCopy, EmptySourcesWriteNothing) {
  std::vector<uint32_t> dst = {5, 6}, src = {1, 2};
  const Image empty = image_over(src, 0, 1);
  gtex_copy_key(image_over(dst, 2, 1), empty, 9);
  gtex_copy_key_rgb(image_over(dst, 2, 1), empty, 9, 9, 9);
  gtex_blit(image_over(dst, 2, 1), empty, 0, 0);
  gtex_blit(image_over(dst, 2, 1), image_over(src, 1, 0), 0, 0);
  EXPECT_EQ(dst, (std::vector<uint32_t>{5, 6}));
}

// The keyed copies and the blit on seeded images against per-pixel formulas, checksums pinned.
TEST(GtexCopy, SeededSweepMatchesPerPixelFormulas) {
  srand15(4711);
  const std::vector<uint32_t> dst0 = random_pixels(512 * 288);
  const std::vector<uint32_t> src0 = random_pixels(512 * 288);
  // The key is all ones, so it must also match the alpha byte.
  const uint32_t key = 0xFFFFFFFF;

  // The expected image is built from the originals before the routine runs.
  std::vector<uint32_t> dst = dst0, src = src0, expected = dst0;
  for (size_t i = 0; i < src0.size(); ++i) {
    if (src0[i] != key) expected[i] = src0[i];
  }
  gtex_copy_key(image_over(dst, 512, 288), image_over(src, 512, 288), key);
  EXPECT_EQ(checksum(dst), checksum(expected));
  EXPECT_EQ(checksum(expected), 3825429474u);

  dst = dst0;
  expected = dst0;
  for (size_t i = 0; i < src0.size(); ++i) {
    if (!keyed_out_rgb(src0[i], 255, 255, 255)) expected[i] = src0[i];
  }
  gtex_copy_key_rgb(image_over(dst, 512, 288), image_over(src, 512, 288), 255, 255, 255);
  EXPECT_EQ(checksum(dst), checksum(expected));
  EXPECT_EQ(checksum(expected), 4021316447u);

  dst = dst0;
  // A 300x250 source at (333, -41) hangs over the right and top edges, so both clips are exercised
  // on one image.
  expected = expected_blit(dst0, 512, 288, src0, 300, 250, 333, -41);
  gtex_blit(image_over(dst, 512, 288), image_over(src, 300, 250), 333, -41);
  EXPECT_EQ(checksum(dst), checksum(expected));
  EXPECT_EQ(checksum(expected), 3683611541u);
}
