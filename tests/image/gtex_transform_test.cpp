#include "image/gtex_transform.h"

#include <gtest/gtest.h>

#include "core/rand15.h"
#include "image/test_images.h"

namespace {

constexpr uint32_t UNTOUCHED = 0xFFFFFFFF;

}  // namespace

// Offsets wrap by the source height; negative offsets do not scroll. The destination is
// narrower (rows still stepped by the source width) and taller (rows wrap again).
TEST(GtexScrollV, WrapsRowsByTheTruncatedRemainder) {
  struct Case {
    int offset, r;
  } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {8, 0}, {9, 1}, {-1, 0}, {-5, 0}, {-4, 0}};
  Image src = gtex_create(3, 4, 0);
  fill_positions(src);
  Image dst = gtex_create(2, 6, UNTOUCHED);
  for (const Case& c : cases) {
    gtex_scroll_v(dst, src, c.offset);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(pixel_at(dst, x, y), position_pixel(x, (c.r + y) % 4))
            << "offset " << c.offset << " at " << x << "," << y;
      }
    }
  }
  gtex_free(src);
  gtex_free(dst);
}

TEST(GtexScroll, EmptySourceOrDestinationDoesNothing) {
  Image empty_rows = gtex_create(3, 0, 0);
  GuardedImage dst(3, 2, UNTOUCHED);
  gtex_scroll_v(dst.image(), empty_rows, 7);
  gtex_scroll_v_strip(dst.image(), empty_rows, 1, 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.image().pixels[i], UNTOUCHED);

  GuardedImage no_columns(0, 3, 0);
  Image src = gtex_create(3, 3, 1);
  gtex_scroll_h(no_columns.image(), src, 5);
  EXPECT_TRUE(no_columns.guards_intact());
  EXPECT_TRUE(dst.guards_intact());
  gtex_free(empty_rows);
  gtex_free(src);
}

// A 2-wide strip lands at column x with its rows scrolled by the offset; columns that would
// leave the destination (and, in the last row, the buffer) are not written.
TEST(GtexScrollVStrip, PlacesTheStripAtColumnX) {
  struct Case {
    int x, offset;
  } cases[] = {{3, 1}, {0, 0}, {4, 5}, {5, 2}, {-1, 1}, {6, 0}, {-2, 0}};
  Image src = gtex_create(2, 3, 0);
  fill_positions(src);
  for (const Case& c : cases) {
    GuardedImage dst(6, 4, UNTOUCHED);
    gtex_scroll_v_strip(dst.image(), src, c.x, c.offset);
    const int r = c.offset % 3;
    for (int y = 0; y < 4; ++y) {
      for (int column = 0; column < 6; ++column) {
        const int i = column - c.x;
        const uint32_t expected = i >= 0 && i < 2 ? position_pixel(i, (r + y) % 3) : UNTOUCHED;
        EXPECT_EQ(pixel_at(dst.image(), column, y), expected)
            << "strip at " << c.x << ", column " << column << ", row " << y;
      }
    }
    EXPECT_TRUE(dst.guards_intact()) << "strip at " << c.x;
  }
  gtex_free(src);
}

// Each case lists which source column lands in each destination column of a 4-wide row.
TEST(GtexScrollH, MovesRowsRightWithWrap) {
  struct Case {
    int offset;
    int columns[4];
  } cases[] = {
      {0, {0, 1, 2, 3}}, {1, {3, 0, 1, 2}}, {3, {1, 2, 3, 0}},
      {4, {0, 1, 2, 3}}, {5, {3, 0, 1, 2}}, {-2, {0, 1, 2, 3}},
  };
  Image src = gtex_create(4, 2, 0);
  fill_positions(src);
  Image dst = gtex_create(4, 2, UNTOUCHED);
  for (const Case& c : cases) {
    gtex_scroll_h(dst, src, c.offset);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pixel_at(dst, x, y), position_pixel(c.columns[x], y)) << "offset " << c.offset;
      }
    }
  }
  gtex_free(src);
  gtex_free(dst);
}

// The jitters on the work area against loops written here from the same draws: one draw per
// pixel (x) or two with the row first (xy), negatives raised to 0 only in x, positions
// outside the area rejected, and the last row and column never written.
TEST(GtexJitter, FollowsTheDrawOrderAndNeverTouchesTheLastRowOrColumn) {
  const int width = FRAME_WIDTH, height = FRAME_HEIGHT;
  Image src = gtex_create(width, height, 0);
  fill_positions(src);
  Image dst = gtex_create(width, height, 0);
  Image expected = gtex_create(width, height, 0);
  for (int amount : {0, 3, 40}) {
    for (bool both : {false, true}) {
      gtex_fill(dst, UNTOUCHED);
      gtex_fill(expected, UNTOUCHED);
      const uint32_t seed = 1000 + amount;
      srand15(seed);
      if (both) {
        gtex_jitter_xy(dst, src, amount);
      } else {
        gtex_jitter_x(dst, src, amount);
      }
      const int next_draw = rand15();

      srand15(seed);
      int rejected = 0;
      for (int y = 0; y < height - 1; ++y) {
        for (int x = 0; x < width - 1; ++x) {
          int sy = y;
          if (both) sy = y + amount - rand15() % (2 * amount + 1);
          int sx = x + amount - rand15() % (2 * amount + 1);
          if (!both && sx < 0) sx = 0;
          if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
            expected.pixels[y * width + x] = position_pixel(sx, sy);
          } else {
            ++rejected;
          }
        }
      }
      const char* name = both ? "jitter_xy" : "jitter_x";
      EXPECT_EQ(rand15(), next_draw) << name << ": number of draws";
      if (amount == 40) {
        EXPECT_GT(rejected, 0) << name;
      }
      for (int i = 0; i < width * height; ++i) {
        ASSERT_EQ(dst.pixels[i], expected.pixels[i])
            << name << " amount " << amount << " at " << i % width << "," << i / width;
      }
      for (int x = 0; x < width; ++x) EXPECT_EQ(pixel_at(dst, x, height - 1), UNTOUCHED);
      for (int y = 0; y < height; ++y) EXPECT_EQ(pixel_at(dst, width - 1, y), UNTOUCHED);
    }
  }
  gtex_free(src);
  gtex_free(dst);
  gtex_free(expected);
}

TEST(GtexFlipV, TurnsRowsUpsideDown) {
  if (gtex_scratch_image.pixels == nullptr) gtex_init();
  Image img = gtex_create(3, 4, 0);
  fill_positions(img);
  gtex_flip_v(img);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel_at(img, x, y), position_pixel(x, 3 - y));
  }
  gtex_free(img);

  // Larger than the scratch buffer: left alone instead of overrunning it.
  Image large = gtex_create(FRAME_WIDTH, FRAME_HEIGHT + 1, 0);
  fill_positions(large);
  gtex_flip_v(large);
  EXPECT_EQ(pixel_at(large, 5, 0), position_pixel(5, 0));
  gtex_free(large);
}

// Seed 1 gives draws 41, 18467, 6334: c = 41 and 107 with range 255. Grey levels are
// c, c - 64, c + 32, c + 159 wrapped to a byte.
TEST(GtexNoise, FourGreyLevelsPerDraw) {
  struct Case {
    int range;
    uint32_t levels[8];
  } cases[] = {
      {255, {41, 233, 73, 200, 107, 43, 139, 10}},
      {1, {0, 192, 32, 159, 0, 192, 32, 159}},
      {0, {0, 192, 32, 159, 0, 192, 32, 159}},
  };
  Image dst = gtex_create(4, 2, UNTOUCHED);
  for (const Case& c : cases) {
    srand15(1);
    gtex_noise(dst, c.range);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(dst.pixels[i], c.levels[i] * 0x010101u) << "range " << c.range << " pixel " << i;
    }
    EXPECT_EQ(rand15(), 6334) << "two draws for eight pixels";
  }
  gtex_free(dst);
}

// Six pixels take two draws; the second fills only the two pixels that remain.
TEST(GtexNoise, CountNotAMultipleOfFourStopsAtCount) {
  GuardedImage dst(3, 2, UNTOUCHED);
  srand15(1);
  gtex_noise(dst.image(), 255);
  const uint32_t levels[6] = {41, 233, 73, 200, 107, 43};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(dst.image().pixels[i], levels[i] * 0x010101u);
  EXPECT_TRUE(dst.guards_intact());
  EXPECT_EQ(rand15(), 6334);
}

// Source rectangle [1, 5) x [1, 3) onto 12 x 3: stepX = 1/3 as a float, so the repeated sum
// reaches 2.9999998 at column 9 and still samples source column 1 + 2; stepY = 2/3.
TEST(GtexStretch, AccumulatesFloatStepsAndTruncates) {
  Image src = gtex_create(6, 4, 0);
  fill_positions(src);
  Image dst = gtex_create(12, 3, UNTOUCHED);
  gtex_stretch(dst, src, 1, 1, 5, 3);
  const int columns[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3};
  const int rows[3] = {0, 0, 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(pixel_at(dst, i, j), position_pixel(1 + columns[i], 1 + rows[j])) << i << "," << j;
    }
  }
  gtex_free(src);
  gtex_free(dst);
}
