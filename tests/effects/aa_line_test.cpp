#include "effects/aa_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/rand15.h"
#include "raster/viewport.h"
#include "tests/raster/raster_fixture.h"

namespace {

constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr int32_t STRAND_COLOUR[3] = {74, 75, 65};

// One blend the line makes: pixel (x, y) towards the colour with weight w.
struct Plot {
  int x, y, w;
};

// The blend rule per channel: c + ((k - c) * w >> 8), arithmetic shift, alpha 0.
uint32_t blend(uint32_t pixel, const int32_t colour[3], int w) {
  uint32_t out = 0;
  for (int ch = 0; ch < 3; ++ch) {
    const int shift = 16 - 8 * ch;
    const int c = static_cast<int>((pixel >> shift) & 0xFF);
    out |= static_cast<uint32_t>(c + ((colour[ch] - c) * w >> 8)) << shift;
  }
  return out;
}

double fpart(float v) { return v - std::floor(static_cast<double>(v)); }
double rfpart(float v) { return 1.0 - fpart(v); }

// Wu's line written out plainly for the flat and the steep case, with no bounds: every blend
// in drawing order.
std::vector<Plot> reference_plots(float x0, float y0, float x1, float y1) {
  std::vector<Plot> plots;
  const float dx = x1 - x0, dy = y1 - y0;
  if (static_cast<int>(dx) == 0 && static_cast<int>(dy) == 0) return plots;
  if (std::abs(static_cast<int>(dy)) < std::abs(static_cast<int>(dx))) {
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    const float gradient = dy / dx;
    const float xe = static_cast<float>(std::floor(x0 + 0.5));
    const float ye = y0 + gradient * (xe - x0);
    double gap = rfpart(static_cast<float>(x0 + 0.5));
    plots.push_back({int(xe), int(ye), int(rfpart(ye) * gap * 255)});
    plots.push_back({int(xe), int(ye) + 1, int(fpart(ye) * gap * 255)});
    float y = ye + gradient;
    const float xe2 = static_cast<float>(std::floor(x1 + 0.5));
    const float ye2 = y1 + gradient * (xe2 - x1);
    gap = rfpart(static_cast<float>(x1 - 0.5));
    plots.push_back({int(xe2), int(ye2), int(rfpart(ye2) * gap * 255)});
    plots.push_back({int(xe2), int(ye2) + 1, int(fpart(ye2) * gap * 255)});
    for (int x = int(xe) + 1; x <= int(xe2) - 1; ++x) {
      const int k = int(fpart(y) * 255);
      plots.push_back({x, int(y), 255 - k});
      plots.push_back({x, int(y) + 1, k});
      y += gradient;
    }
  } else {
    if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
    const float gradient = dx / dy;
    const float ye = static_cast<float>(std::floor(y0 + 0.5));
    const float xe = x0 + gradient * (ye - y0);
    double gap = rfpart(static_cast<float>(y0 + 0.5));
    plots.push_back({int(xe), int(ye), int(rfpart(xe) * gap * 255)});
    plots.push_back({int(xe) + 1, int(ye), int(fpart(xe) * gap * 255)});
    float x = xe + gradient;
    const float ye2 = static_cast<float>(std::floor(y1 + 0.5));
    const float xe2 = x1 + gradient * (ye2 - y1);
    gap = rfpart(static_cast<float>(y1 - 0.5));
    plots.push_back({int(xe2), int(ye2), int(rfpart(xe2) * gap * 255)});
    plots.push_back({int(xe2) + 1, int(ye2), int(fpart(xe2) * gap * 255)});
    for (int y = int(ye) + 1; y <= int(ye2) - 1; ++y) {
      const int k = int(fpart(x) * 255);
      plots.push_back({int(x), y, 255 - k});
      plots.push_back({int(x) + 1, y, k});
      x += gradient;
    }
  }
  return plots;
}

class AaLines : public ::testing::Test {
 protected:
  void SetUp() override { set_viewport(512, 288); }

  // A white frame with guard rows, the line drawn into it.
  static GuardedFrame draw(float x0, float y0, float x1, float y1,
                           const int32_t* colour = STRAND_COLOUR) {
    GuardedFrame frame;
    std::fill(frame.pixels(), frame.pixels() + frame.width * frame.rows, WHITE);
    draw_line_aa({x0, y0, x1, y1, colour, frame.pixels()});
    return frame;
  }

  // A white frame with the given blends applied in order, those outside the frame left out.
  static GuardedFrame expect(const std::vector<Plot>& plots) {
    GuardedFrame frame;
    std::fill(frame.pixels(), frame.pixels() + frame.width * frame.rows, WHITE);
    for (const Plot& p : plots) {
      if (!in_view(p.x, p.y)) continue;
      uint32_t& pixel = frame.pixels()[p.y * frame.width + p.x];
      pixel = blend(pixel, STRAND_COLOUR, p.w);
    }
    return frame;
  }
};

// Weights written out by hand: the run between the ends and the end gaps of half a pixel.
TEST_F(AaLines, BlendsTheTwoPixelsOfEachStepWithTheirCoverage) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    std::vector<Plot> plots;
  };
  // Rows 20 and 21 share the coverage 128 / 127 (K = trunc(0.5 * 255)); both ends have a gap
  // of 0.5, so each end pixel gets trunc(0.5 * 0.5 * 255) = 63.
  std::vector<Plot> horizontal = {{10, 20, 63}, {10, 21, 63}, {30, 20, 63}, {30, 21, 63}};
  for (int x = 11; x <= 29; ++x) horizontal.insert(horizontal.end(), {{x, 20, 128}, {x, 21, 127}});
  std::vector<Plot> vertical = {{20, 10, 63}, {21, 10, 63}, {20, 30, 63}, {21, 30, 63}};
  for (int y = 11; y <= 29; ++y) vertical.insert(vertical.end(), {{20, y, 128}, {21, y, 127}});
  // Equal deltas go the steep way; on whole pixels the run is one full pixel per row.
  std::vector<Plot> diagonal = {{10, 10, 127}, {11, 10, 0}, {20, 20, 127}, {21, 20, 0}};
  for (int y = 11; y <= 19; ++y) diagonal.insert(diagonal.end(), {{y, y, 255}, {y + 1, y, 0}});

  const Case cases[] = {
      {"horizontal", 10.0f, 20.5f, 30.0f, 20.5f, horizontal},
      {"vertical", 20.5f, 10.0f, 20.5f, 30.0f, vertical},
      {"diagonal", 10.0f, 10.0f, 20.0f, 20.0f, diagonal},
      {"both truncated deltas 0", 10.0f, 10.0f, 10.4f, 10.9f, {}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GuardedFrame got = draw(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(got.storage, expect(c.plots).storage);
    EXPECT_EQ(got.storage, expect(reference_plots(c.x0, c.y0, c.x1, c.y1)).storage);
  }
}

TEST_F(AaLines, BlendArithmeticFloorsAndClearsAlpha) {
  EXPECT_EQ(blend(WHITE, STRAND_COLOUR, 255), 0x004A4B41u);  // (74, 75, 65) exactly
  const GuardedFrame frame = draw(10.0f, 10.0f, 20.0f, 20.0f);
  EXPECT_EQ(frame.at(12, 12), 0x004A4B41u);  // weight 255 on white
  EXPECT_EQ(frame.at(10, 10), 0x00A5A5A0u);  // weight 127: 255 + (-181 * 127 >> 8) = 165

  // Alpha is cleared even by a weight-0 blend, and out-of-range colours are held to 0..255.
  GuardedFrame alpha;
  std::fill(alpha.pixels(), alpha.pixels() + alpha.width * alpha.rows, 0xFF808080u);
  const int32_t wild[3] = {300, -5, 128};
  draw_line_aa({10.0f, 10.0f, 20.0f, 20.0f, wild, alpha.pixels()});
  EXPECT_EQ(alpha.at(12, 12), 0x00FE0080u);  // 128 + (127 * 255 >> 8) = 254; 128 - 128 = 0
  EXPECT_EQ(alpha.at(13, 12), 0x00808080u);  // weight 0
}

// Seeded lines of every slope and length, some crossing the frame's edges: the drawing equals
// the unbounded algorithm's blends that fall inside, nothing is written past the guard rows
// or wrapped into the next row, and the reversed line draws the same.
TEST_F(AaLines, MatchesTheUnboundedLineInsideTheFrameAndIgnoresOrder) {
  srand15(61);
  auto coordinate = [](float span) { return rand15() * (span + 40.0f) / 32767.0f - 20.0f; };
  for (int n = 0; n < 400; ++n) {
    const float x0 = coordinate(512), y0 = coordinate(288);
    const bool short_line = n % 2 == 0;
    const float x1 = short_line ? x0 + coordinate(0) : coordinate(512);
    const float y1 = short_line ? y0 + coordinate(0) : coordinate(288);
    SCOPED_TRACE(testing::Message() << x0 << "," << y0 << " -> " << x1 << "," << y1);
    const GuardedFrame forward = draw(x0, y0, x1, y1);
    ASSERT_TRUE(forward.guards_intact());
    ASSERT_EQ(forward.storage, expect(reference_plots(x0, y0, x1, y1)).storage);
    ASSERT_EQ(forward.storage, draw(x1, y1, x0, y0).storage);
  }
}

TEST_F(AaLines, EveryEdgeClipsWithoutWritingOutside) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
  };
  const Case cases[] = {
      {"second pixel in column 512", 511.5f, 10.3f, 511.6f, 60.7f},
      {"second pixel in row 288", 10.2f, 287.6f, 200.7f, 287.9f},
      {"across the left edge", -30.5f, 40.2f, 30.7f, 60.1f},
      {"across the right edge", 480.5f, 40.2f, 540.7f, 90.1f},
      {"across the top edge", 100.3f, -40.2f, 130.7f, 50.6f},
      {"across the bottom edge", 100.3f, 250.2f, 140.7f, 330.6f},
      {"across two edges", -100.0f, -50.0f, 620.0f, 350.0f},
      {"entirely above", 10.0f, -30.0f, 300.0f, -10.0f},
      {"entirely right", 530.0f, 10.0f, 600.0f, 280.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GuardedFrame frame = draw(c.x0, c.y0, c.x1, c.y1);
    EXPECT_TRUE(frame.guards_intact());
    EXPECT_EQ(frame.storage, expect(reference_plots(c.x0, c.y0, c.x1, c.y1)).storage);
  }
}

TEST_F(AaLines, EndsThatCannotBeDrawnDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float ends[][4] = {{nan, 10, 20, 30},
                           {10, 10, inf, 30},
                           {10, -inf, 20, 30},
                           {-1e9f, 100, 1e9f, 120},
                           {100, 100, 100, 70000}};
  GuardedFrame white;
  std::fill(white.pixels(), white.pixels() + white.width * white.rows, WHITE);
  for (const auto& e : ends) {
    EXPECT_EQ(draw(e[0], e[1], e[2], e[3]).storage, white.storage);
  }
}

}  // namespace
