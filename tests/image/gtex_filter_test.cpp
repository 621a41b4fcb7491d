#include "image/gtex_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/gtex_copy.h"
#include "image/test_images.h"

namespace {

constexpr uint32_t UNTOUCHED = 0xFFFFFFFF;

void ensure_tables() {
  if (gtex_scratch_image.pixels == nullptr) gtex_init();
  lens_table_init();
}

}  // namespace

TEST(GtexBlurH, RadiusZeroCopiesColoursAndClearsAlpha) {
  Image src = gtex_create(37, 5, 0);
  fill_random(src, 11);
  Image dst = gtex_create(37, 5, UNTOUCHED);
  gtex_blur_h(dst, src, 0);
  for (int i = 0; i < src.count; ++i) ASSERT_EQ(dst.pixels[i], src.pixels[i] & 0x00FFFFFFu) << i;
  gtex_free(src);
  gtex_free(dst);
}

// One row per case, the values in one channel (the others 0), repeated on a second row so a
// window reaching outside its row would pick up pixels of the first. w = 65536 / (2r + 1) is
// 21845 for r = 1, 13107 for r = 2 and 5957 for r = 5; the ends lose the clipped window part.
TEST(GtexBlurH, HandComputedRowsWithDarkerEnds) {
  struct Case {
    int radius, shift;
    std::vector<uint32_t> in, out;
  } cases[] = {
      {1, 0, {30, 60, 90, 120}, {29, 59, 89, 69}},
      {1, 16, {255, 255, 255, 255}, {169, 254, 254, 169}},
      {1, 8, {0, 0, 255, 0}, {0, 84, 84, 84}},
      {2, 0, {10, 20, 30, 40, 50, 60}, {11, 19, 29, 39, 35, 29}},
      {5, 8, {90, 90, 90}, {24, 24, 24}},  // window wider than the row
  };
  for (const Case& c : cases) {
    const int width = static_cast<int>(c.in.size());
    Image src = gtex_create(width, 2, 0);
    Image dst = gtex_create(width, 2, UNTOUCHED);
    for (int i = 0; i < 2 * width; ++i) src.pixels[i] = 0xFF000000u | (c.in[i % width] << c.shift);
    gtex_blur_h(dst, src, c.radius);
    for (int i = 0; i < 2 * width; ++i) {
      EXPECT_EQ(dst.pixels[i], c.out[i % width] << c.shift)
          << "radius " << c.radius << " pixel " << i;
    }
    gtex_free(src);
    gtex_free(dst);
  }
}

// A window wider than the row takes nothing from the next row: 270 * 5957 >> 16 = 24 and
// 600 * 5957 >> 16 = 54.
TEST(GtexBlurH, WideWindowStaysInsideItsRow) {
  Image src = gtex_create(3, 2, 0);
  gtex_fill(src, 90);
  for (int x = 0; x < 3; ++x) src.pixels[3 + x] = 200;
  Image dst = gtex_create(3, 2, UNTOUCHED);
  gtex_blur_h(dst, src, 5);
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(dst.pixels[x], 24u);
    EXPECT_EQ(dst.pixels[3 + x], 54u);
  }
  gtex_free(src);
  gtex_free(dst);
}

// In place, the trailing edge of the window subtracts the already blurred pixel 0 (59), so
// pixel 2 comes out as (270 - 59) * 21845 >> 16 = 70 instead of 59.
TEST(GtexBlurH, InPlaceReadsBackBlurredPixels) {
  Image img = gtex_create(3, 1, 90);
  gtex_blur_h(img, img, 1);
  EXPECT_EQ(img.pixels[0], 59u);
  EXPECT_EQ(img.pixels[1], 89u);
  EXPECT_EQ(img.pixels[2], 70u);
  gtex_free(img);
}

// The SSE2 sums give the scalar reference's pixels for every radius the show uses and the
// edge ones: none, the whole row and past it, on white (the largest sums) and random pixels.
// In place the routine keeps to the scalar sums, whose channels can spill into each other.
TEST(GtexBlurH, Sse2MatchesTheScalarReference) {
  Image src = gtex_create(FRAME_WIDTH, 7, 0);
  Image scalar = gtex_create(FRAME_WIDTH, 7, 0);
  Image sse2 = gtex_create(FRAME_WIDTH, 7, 0);
  for (const int radius : {-3, 0, 1, 2, 17, 26, 33, 64, 255, 511, 600, 5000}) {
    for (const bool white : {true, false}) {
      white ? gtex_fill(src, 0xFFFFFFFF) : fill_random(src, radius + 1000);
      gtex_blur_h_scalar(scalar, src, radius);
      gtex_blur_h_sse2(sse2, src, radius);
      for (int i = 0; i < src.count; ++i) ASSERT_EQ(sse2.pixels[i], scalar.pixels[i]) << radius;
      gtex_copy(scalar, src);
      gtex_copy(sse2, src);
      gtex_blur_h_scalar(scalar, scalar, radius);
      gtex_blur_h(sse2, sse2, radius);
      for (int i = 0; i < src.count; ++i) ASSERT_EQ(sse2.pixels[i], scalar.pixels[i]) << radius;
    }
  }
  gtex_free(src);
  gtex_free(scalar);
  gtex_free(sse2);
}

TEST(GtexRadialZoom, ScaleZeroKeepsColoursAndClearsAlpha) {
  ensure_tables();
  Image img = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  fill_random(img, 5);
  const std::vector<uint32_t> before(img.pixels, img.pixels + img.count);
  gtex_radial_zoom(img, 256, 144, 0.0);
  for (int i = 0; i < img.count; ++i) ASSERT_EQ(img.pixels[i], before[i] & 0x00FFFFFFu) << i;
  gtex_free(img);
}

// With scale -1 every pixel of a pass samples exactly the pass's start point, so each quadrant
// fills with the colour its start point had. Centres on or beyond the edges leave some passes
// empty; a start point outside the area is held at the nearest pixel inside. Nothing is
// written outside the image.
TEST(GtexRadialZoom, ScaleMinusOneFillsEachQuadrantWithItsStartColour) {
  ensure_tables();
  struct Centre {
    int cx, cy;
  } centres[] = {{256, 144}, {1, 1},   {511, 287}, {0, 0},   {512, 288},
                 {300, 0},   {0, 100}, {-40, 300}, {700, -5}};
  for (const Centre& c : centres) {
    GuardedImage guarded(FRAME_WIDTH, FRAME_HEIGHT, 0);
    const Image img = guarded.image();
    fill_positions(img);
    gtex_radial_zoom(img, c.cx, c.cy, -1.0);
    EXPECT_TRUE(guarded.guards_intact()) << "centre " << c.cx << "," << c.cy;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
      for (int x = 0; x < FRAME_WIDTH; ++x) {
        const int start_x = std::clamp(x >= c.cx ? c.cx : c.cx - 1, 0, FRAME_WIDTH - 1);
        const int start_y = std::clamp(y >= c.cy ? c.cy : c.cy - 1, 0, FRAME_HEIGHT - 1);
        ASSERT_EQ(pixel_at(img, x, y), position_pixel(start_x, start_y))
            << "centre " << c.cx << "," << c.cy << " pixel " << x << "," << y;
      }
    }
  }
}

namespace {

// The radial zoom written out straight from its description, with doubles and floor where
// the fixed-point code shifts: passes, walks, bilinear weights and the repeated position
// for samples outside the area. Centres must lie inside the area.
void reference_radial_zoom(Image img, int cx, int cy, double scale) {
  const double s = std::trunc(scale * 65536 + 0.5);
  const int passes[4][4] = {
      {cx, cy - 1, 512, 0}, {cx - 1, cy - 1, 0, 0}, {cx, cy, 512, 288}, {cx - 1, cy, 0, 288}};
  const auto floor_int = [](double v) { return static_cast<int>(std::floor(v)); };
  for (const auto& pass : passes) {
    const int x0 = pass[0], y0 = pass[1], x1 = pass[2], y1 = pass[3];
    // A start equal to its target walks down (passes toward 0 with the centre at 1).
    const int step_x = x1 <= x0 ? -1 : 1, step_y = y1 <= y0 ? -1 : 1;
    int last = y0 * 512 + x0;
    const auto sample = [&](int column, int row) {
      if (column >= 0 && column < 512 && row >= 0 && row < 288) last = row * 512 + column;
      return img.pixels[last];
    };
    for (int y = y0; step_y < 0 ? y >= y1 : y < y1; y += step_y) {
      for (int x = x0; step_x < 0 ? x >= x1 : x < x1; x += step_x) {
        const double mx = (x0 - x) * s, my = (y0 - y) * s;  // 16.16 products, exact
        const int t = x - floor_int(mx / 65536), u = y - floor_int(my / 65536);
        const int fx = ((floor_int(mx / 256) % 256) + 256) % 256;
        const int fy = ((floor_int(my / 256) % 256) + 256) % 256;
        const uint32_t p = sample(t, u), q = sample(t - 1, u);
        const uint32_t r = sample(t, u - 1), ss = sample(t - 1, u - 1);
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
          const auto ch = [&](uint32_t v) { return static_cast<double>((v >> shift) & 255); };
          const double top = ch(p) + std::floor((ch(q) - ch(p)) * fx / 256);
          const double bottom = ch(r) + std::floor((ch(ss) - ch(r)) * fx / 256);
          out |= static_cast<uint32_t>(top + std::floor((bottom - top) * fy / 256)) << shift;
        }
        img.pixels[y * 512 + x] = out;
      }
    }
  }
}

}  // namespace

// Streak-making negative scales and outward-reading positive ones (whose samples leave the
// area and repeat earlier positions), centred and near the corners; the forest clip's light
// smear about points of its circle.
TEST(GtexRadialZoom, MatchesAStraightReimplementation) {
  ensure_tables();
  struct Case {
    int cx, cy;
    double scale;
  } cases[] = {{256, 144, -0.017}, {300, 100, -0.05},  {200, 200, 0.03},
               {10, 280, -0.2},    {500, 5, -0.5},     {1, 1, 0.7},
               {511, 287, 1.3},    {286, 144, -0.008}, {235, 165, -0.008}};
  Image img = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  Image expected = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  for (const Case& c : cases) {
    fill_random(img, 77);
    fill_random(expected, 77);
    gtex_radial_zoom(img, c.cx, c.cy, c.scale);
    reference_radial_zoom(expected, c.cx, c.cy, c.scale);
    for (int i = 0; i < img.count; ++i) {
      ASSERT_EQ(img.pixels[i], expected.pixels[i])
          << "centre " << c.cx << "," << c.cy << " scale " << c.scale << " at " << i % 512 << ","
          << i / 512;
    }
  }
  gtex_free(img);
  gtex_free(expected);
}

// The SSE2 mix gives the scalar reference's pixels on every kind of pass: the four directions,
// streaking and outward-reading scales, start points at and beyond the edges, and scales so
// large that most samples fall outside and repeat earlier positions.
TEST(GtexZoomQuadrant, Sse2MatchesTheScalarReference) {
  ensure_tables();
  struct Case {
    int x0, y0, x1, y1;
    fixed16 scale;
  } cases[] = {{256, 143, 512, 0, -1114},  {255, 143, 0, 0, -1114},  {256, 144, 512, 288, -1114},
               {255, 144, 0, 288, -1114},  {100, 200, 512, 0, 2000}, {400, 20, 0, 288, -30000},
               {0, 0, 512, 288, 65536},    {511, 287, 0, 0, -65536}, {-40, 300, 512, 0, -5000},
               {600, -10, 0, 288, 150000}, {1, 1, 0, 0, 40000},      {300, 100, 300, 100, -1114}};
  Image scalar = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  Image sse2 = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  uint32_t seed = 1;
  for (const Case& c : cases) {
    fill_random(scalar, seed);
    fill_random(sse2, seed++);
    gtex_zoom_quadrant_scalar(scalar, c.x0, c.y0, c.x1, c.y1, c.scale);
    gtex_zoom_quadrant_sse2(sse2, c.x0, c.y0, c.x1, c.y1, c.scale);
    for (int i = 0; i < scalar.count; ++i) {
      ASSERT_EQ(sse2.pixels[i], scalar.pixels[i])
          << "pass from " << c.x0 << "," << c.y0 << " scale " << c.scale << " at " << i;
    }
  }
  gtex_free(scalar);
  gtex_free(sse2);
}

// Entries by offset from the centre (dx0, dy0): trunc(offset * -(1 - d * 0.02)) in doubles,
// so 40 * -0.19999999999999996 truncates to -7; distance 49 rounds to nothing, 50 is zero.
TEST(LensTable, EntriesPullTowardTheCentreInsideDistanceFifty) {
  lens_table_init();
  struct Case {
    int dx0, dy0, dx, dy;
  } cases[] = {
      {0, 0, 0, 0},     {3, 4, -2, -3},   {40, 0, -7, 0},   {-25, 0, 12, 0}, {0, -10, 0, 8},
      {10, 10, -7, -7}, {-30, 20, 8, -5}, {0, 45, 0, -4},   {-49, 0, 0, 0},  {35, 35, 0, 0},
      {49, 1, 0, 0},    {30, 40, 0, 0},   {-50, -50, 0, 0}, {-50, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const LensOffset entry = lens_table[(c.dy0 + 50) * LENS_SIZE + c.dx0 + 50];
    EXPECT_EQ(entry.dx, c.dx) << c.dx0 << "," << c.dy0;
    EXPECT_EQ(entry.dy, c.dy) << c.dx0 << "," << c.dy0;
  }
  for (int row = 0; row < LENS_SIZE; ++row) {
    for (int column = 0; column < LENS_SIZE; ++column) {
      const int dx0 = column - 50, dy0 = row - 50;
      const LensOffset entry = lens_table[row * LENS_SIZE + column];
      if (dx0 * dx0 + dy0 * dy0 >= 2500) {
        EXPECT_EQ(entry.dx, 0) << dx0 << "," << dy0;
        EXPECT_EQ(entry.dy, 0) << dx0 << "," << dy0;
      }
    }
  }
}

// Inside the box: displaced samples, unmoved pixels at distance 50 and more; outside the box
// dst keeps what it had; src ends up equal to dst.
TEST(GtexLens, MagnifiesTheBoxAndCopiesBack) {
  ensure_tables();
  const int width = 200, height = 150, cx = 100, cy = 75;
  Image src = gtex_create(width, height, 0);
  fill_random(src, 3);
  Image original = gtex_create(width, height, 0);
  std::copy(src.pixels, src.pixels + src.count, original.pixels);
  Image dst = gtex_create(width, height, UNTOUCHED);
  gtex_lens(dst, src, cx, cy);

  EXPECT_EQ(pixel_at(dst, cx, cy), pixel_at(original, cx, cy));
  EXPECT_EQ(pixel_at(dst, cx + 3, cy + 4), pixel_at(original, cx + 1, cy + 1));
  EXPECT_EQ(pixel_at(dst, cx - 25, cy), pixel_at(original, cx - 13, cy));
  EXPECT_EQ(pixel_at(dst, cx + 40, cy), pixel_at(original, cx + 33, cy));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int dx0 = x - cx, dy0 = y - cy;
      const bool in_box = dx0 >= -50 && dx0 < 50 && dy0 >= -50 && dy0 < 50;
      if (!in_box) {
        EXPECT_EQ(pixel_at(dst, x, y), UNTOUCHED) << x << "," << y;
      } else if (dx0 * dx0 + dy0 * dy0 >= 2500) {
        EXPECT_EQ(pixel_at(dst, x, y), pixel_at(original, x, y)) << x << "," << y;
      }
    }
  }
  for (int i = 0; i < src.count; ++i) ASSERT_EQ(src.pixels[i], dst.pixels[i]) << i;
  gtex_free(src);
  gtex_free(dst);
  gtex_free(original);
}

// A centre nearer than 50 to an edge, or off the image: box pixels whose target or source
// lies outside are skipped, the rest are drawn as usual, and nothing outside is touched.
TEST(GtexLens, CentreNearTheEdgeStaysInsideTheImages) {
  ensure_tables();
  const int width = 120, height = 80;
  struct Centre {
    int cx, cy;
  } centres[] = {{10, 70}, {115, 5}, {0, 0}, {-20, 200}, {60, 40}};
  for (const Centre& c : centres) {
    GuardedImage src(width, height, 0), dst(width, height, UNTOUCHED);
    fill_random(src.image(), 9);
    const std::vector<uint32_t> original(src.image().pixels, src.image().pixels + width * height);
    gtex_lens(dst.image(), src.image(), c.cx, c.cy);
    EXPECT_TRUE(src.guards_intact() && dst.guards_intact()) << c.cx << "," << c.cy;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t expected = UNTOUCHED;
        const int row = y - c.cy + 50, column = x - c.cx + 50;
        if (row >= 0 && row < LENS_SIZE && column >= 0 && column < LENS_SIZE) {
          const LensOffset offset = lens_table[row * LENS_SIZE + column];
          const int sx = x + offset.dx, sy = y + offset.dy;
          if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
            expected = original[sy * width + sx];
          }
        }
        ASSERT_EQ(pixel_at(dst.image(), x, y), expected)
            << c.cx << "," << c.cy << ": " << x << "," << y;
      }
    }
  }
}
