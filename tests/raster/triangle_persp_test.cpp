#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/rand15.h"
#include "raster/triangle.h"
#include "raster/viewport.h"
#include "tests/raster/raster_fixture.h"
#include "tests/raster/raster_reference.h"

namespace {

class PerspFiller : public ::testing::Test {
 protected:
  void SetUp() override { set_viewport(512, 288); }
  // 256 x 256 texels naming their coordinates, alpha set to show that it is dropped.
  CoordTexture tex{256, 256, 0xFF};
};

void draw(GuardedFrame& frame, const float (&v)[3][5], const CoordTexture& tex, int width = 256,
          int red = 256, int green = 256, int blue = 256) {
  draw_triangle_tex_persp(frame.pixels(), v[0][0], v[0][1], v[0][2], v[0][3], v[0][4], v[1][0],
                          v[1][1], v[1][2], v[1][3], v[1][4], v[2][0], v[2][1], v[2][2], v[2][3],
                          v[2][4], tex.texels.data(), width, red, green, blue);
}

bool untouched(const GuardedFrame& frame) {
  for (int i = 0; i < frame.width * frame.rows; ++i) {
    if (frame.storage[frame.width + i] != BACKGROUND) return false;
  }
  return frame.guards_intact();
}

// Row 0 of this triangle spans columns 0..299 (x from 0.5 to 300.35 after the half-pixel
// shift and the row prestep), with depth growing fourfold from left to right.
constexpr float WIDE[3][5] = {{0, 0, 1, 0, 0}, {300, 0, 4, 255, 0}, {0, 1000, 1, 0, 0}};

// Perspective-correct u at screen point (px, py) of WIDE (pixel centres), in doubles.
double true_u(double px, double py) {
  const double x[3] = {0.5, 300.5, 0.5}, y[3] = {0.5, 0.5, 1000.5}, z[3] = {1, 4, 1},
               u[3] = {0, 255, 0};
  const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  const double b1 = ((px - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (py - y[0])) / det;
  const double b2 = ((x[1] - x[0]) * (py - y[0]) - (px - x[0]) * (y[1] - y[0])) / det;
  const double b0 = 1 - b1 - b2;
  const double w = b0 / z[0] + b1 / z[1] + b2 / z[2];
  return (b0 * u[0] / z[0] + b1 * u[1] / z[1] + b2 * u[2] / z[2]) / w;
}

TEST_F(PerspFiller, LongSpanIsExactAtPieceEndsAndLinearBetween) {
  GuardedFrame frame;
  draw(frame, WIDE, tex);
  // Pixel k of row 0 samples the point (k + 1, 1) of the shifted plane.
  const double u0 = true_u(1, 1), u256 = true_u(257, 1), u300 = true_u(301, 1);
  EXPECT_EQ(frame.at(0, 0), uint32_t(std::floor(u0)));
  EXPECT_EQ(frame.at(256, 0), uint32_t(std::floor(u256)));
  EXPECT_EQ(frame.at(299, 0), uint32_t(std::floor(u256 + 43 * (u300 - u256) / 44)));
  EXPECT_EQ(frame.at(300, 0), BACKGROUND);
  // Inside the first piece u is interpolated linearly, well away from the true curve.
  EXPECT_EQ(frame.at(128, 0), uint32_t(std::floor(u0 + 128 * (u256 - u0) / 256)));
  EXPECT_GT(std::fabs(true_u(129, 1) - (u0 + 128 * (u256 - u0) / 256)), 10.0);
}

TEST_F(PerspFiller, ColourScalesMultiplyEachChannelAndDropAlpha) {
  struct Case {
    int red, green, blue;
    uint32_t expected;
  };
  const Case cases[] = {{256, 256, 256, 0x008040C8},
                        {128, 128, 128, 0x00402064},
                        {0, 256, 64, 0x00004032},
                        {999, -5, 256, 0x008000C8}};  // scales held to 0..256
  const std::vector<uint32_t> solid(256 * 256, 0xAA8040C8);
  for (const Case& c : cases) {
    GuardedFrame frame;
    draw_triangle_tex_persp(frame.pixels(), 0, 0, 1, 7, 9, 40, 0, 2, 90, 9, 0, 40, 3, 7, 99,
                            solid.data(), 256, c.red, c.green, c.blue);
    EXPECT_EQ(frame.at(3, 3), c.expected) << c.red << "," << c.green << "," << c.blue;
  }
}

TEST_F(PerspFiller, UnknownTextureWidthKeepsThePreviousRowShift) {
  // u 10 and v 3 everywhere: the texel index is 3 * width + 10 for the width in force.
  const float flat[3][5] = {{0, 0, 1, 10, 3}, {20, 0, 1, 10, 3}, {0, 20, 1, 10, 3}};
  struct Step {
    int width;
    uint32_t expected;
  };
  const Step steps[] = {{64, 3 * 64 + 10},   {100, 3 * 64 + 10},   {0, 3 * 64 + 10},
                        {512, 3 * 512 + 10}, {1024, 3 * 512 + 10}, {2, 3 * 2 + 10}};
  std::vector<uint32_t> linear(256 * 512);
  for (size_t i = 0; i < linear.size(); ++i) linear[i] = uint32_t(i & 0xFFFFFF);
  for (const Step& s : steps) {
    GuardedFrame frame;
    draw_triangle_tex_persp(frame.pixels(), flat[0][0], flat[0][1], flat[0][2], flat[0][3],
                            flat[0][4], flat[1][0], flat[1][1], flat[1][2], flat[1][3], flat[1][4],
                            flat[2][0], flat[2][1], flat[2][2], flat[2][3], flat[2][4],
                            linear.data(), s.width, 256, 256, 256);
    EXPECT_EQ(frame.at(2, 2), s.expected) << s.width;
  }
}

TEST_F(PerspFiller, DegenerateAndInvalidTrianglesDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float cases[][3][5] = {
      {{0, 5, 1, 0, 0}, {90, 5, 1, 0, 0}, {40, 5, 2, 0, 0}},      // one row
      {{5, 0, 1, 0, 0}, {5, 90, 1, 0, 0}, {5.4f, 40, 2, 0, 0}},   // one column
      {{0, 0, 1, 0, 0}, {50, 50, 1, 0, 0}, {100, 100, 2, 0, 0}},  // collinear
      {{0, 0, 0, 0, 0}, {90, 0, 1, 0, 0}, {0, 90, 1, 0, 0}},      // z = 0 at a corner
      {{0, 0, -0.0f, 0, 0}, {90, 0, 1, 0, 0}, {0, 90, 1, 0, 0}},
      {{nan, 0, 1, 0, 0}, {90, 0, 1, 0, 0}, {0, 90, 1, 0, 0}},
      {{0, 0, 1, inf, 0}, {90, 0, 1, 0, 0}, {0, 90, 1, 0, 0}},
      {{-1e30f, -1e30f, 1, 0, 0}, {1e30f, 0, 1, 0, 0}, {0, 1e30f, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    GuardedFrame frame;
    draw(frame, c, tex);
    EXPECT_TRUE(untouched(frame)) << c[0][0] << "," << c[0][1] << "," << c[0][2];
  }
}

// Random triangles with long spans that reach past every side, some nearly edge-on in depth:
// inside the frame every pixel equals the unclipped float walk, and nothing lands outside.
TEST_F(PerspFiller, ClippedTrianglesMatchTheUnclippedWalkInsideTheFrame) {
  srand15(4321);
  auto uniform = [](float low, float high) {
    return low + (high - low) * float(rand15()) / 32767.0f;
  };
  for (int trial = 0; trial < 300; ++trial) {
    float v[3][5];
    for (auto& vertex : v) {
      vertex[0] = uniform(-600, 1100);
      vertex[1] = uniform(-400, 700);
      vertex[2] = uniform(0.2f, 8.0f);
      vertex[3] = uniform(0, 255);
      vertex[4] = uniform(0, 255);
    }
    GuardedFrame frame;
    draw(frame, v, tex, 256, 256, 200, 100);
    Canvas canvas(512, 288, 1200, BACKGROUND);
    reference_persp(v, [&](int x, int y, int u, int vv) {
      const uint32_t texel = tex.texels[((vv >> 16) & 255) * 256 + ((u >> 16) & 255)];
      canvas.at(x, y) = ((texel >> 16 & 255) * 256 >> 8) << 16 |
                        ((texel >> 8 & 255) * 200 >> 8) << 8 | ((texel & 255) * 100 >> 8);
    });
    ASSERT_TRUE(frame.guards_intact()) << trial;
    for (int y = 0; y < 288; ++y) {
      for (int x = 0; x < 512; ++x) {
        ASSERT_EQ(frame.at(x, y), canvas.at(x, y)) << "trial " << trial << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
