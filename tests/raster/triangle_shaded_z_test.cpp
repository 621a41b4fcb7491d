#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/rand15.h"
#include "raster/triangle.h"
#include "raster/viewport.h"
#include "tests/raster/raster_fixture.h"
#include "tests/raster/raster_reference.h"

namespace {

class ShadedFiller : public ::testing::Test {
 protected:
  void SetUp() override { set_viewport(512, 288); }
};

// A right triangle over columns 0..7 of rows 0..7 with constant depth, texture origin and shade.
void draw_flat(Image dest, Image tex, int z, int shade) {
  draw_triangle_tex_shaded_z(dest, tex, {0, 0, z, 0, 0, shade}, {8, 0, z, 0, 0, shade},
                             {0, 8, z, 0, 0, shade});
}

TEST_F(ShadedFiller, ShadeLowersEachChannelAndClearsAlpha) {
  struct Case {
    int shade;
    uint32_t expected;
  };
  const Case cases[] = {{0, 0x003080F0}, {0x50, 0x000030A0}, {255, 0},
                        {0xF0, 0},       {256, 0},           {300, 0}};
  std::vector<uint32_t> texel(4, 0xAA3080F0);
  Image tex;
  tex.pixels = texel.data();
  tex.width = tex.height = 2;
  tex.count = 4;
  for (const Case& c : cases) {
    set_viewport(512, 288);  // empty depth buffer
    GuardedFrame frame;
    draw_flat(frame.image(), tex, 0, c.shade);
    EXPECT_EQ(frame.at(0, 0), c.expected) << c.shade;
    EXPECT_EQ(frame.at(6, 1), c.expected) << c.shade;
    EXPECT_EQ(frame.at(7, 1), BACKGROUND);  // right column of the row excluded
  }
}

TEST_F(ShadedFiller, DepthTestKeepsNearerPixelsAndStoresWrittenDepth) {
  const CoordTexture tex(4, 4);
  GuardedFrame frame;
  zbuffer.cells[0 * 512 + 1] = 100;  // nearer than the triangle: kept
  zbuffer.cells[0 * 512 + 2] = 10;   // equal: overwritten
  zbuffer.cells[0 * 512 + 3] = 5;    // farther: overwritten
  draw_flat(frame.image(), tex.image, 10, 0);
  EXPECT_EQ(frame.at(0, 0), 0u);
  EXPECT_EQ(frame.at(1, 0), BACKGROUND);
  EXPECT_EQ(zbuffer.cells[1], 100);
  EXPECT_EQ(frame.at(2, 0), 0u);
  EXPECT_EQ(zbuffer.cells[2], 10);
  EXPECT_EQ(zbuffer.cells[3], 10);
  EXPECT_EQ(zbuffer.cells[0], 10);  // an empty cell takes the depth
  EXPECT_EQ(zbuffer.cells[8], ZBUFFER_EMPTY);
}

TEST_F(ShadedFiller, SpansInterpolateBetweenIntegerEdgeValues) {
  // Row 0 spans columns 0..9 with z 0 -> 100 and u 0 -> 10 (a 16-texel texture, wrap at 16).
  const CoordTexture tex(16, 16);
  GuardedFrame frame;
  draw_triangle_tex_shaded_z(frame.image(), tex.image, {0, 0, 0, 0, 0, 0}, {10, 0, 100, 10, 0, 0},
                             {0, 4, 0, 0, 4, 0});
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(zbuffer.cells[x], 10 * x) << x;
    EXPECT_EQ(frame.at(x, 0), uint32_t(x)) << x;
  }
  EXPECT_EQ(zbuffer.cells[10], ZBUFFER_EMPTY);
}

TEST_F(ShadedFiller, SpansStartFromTheIntegerPartOfTheLeftEdge) {
  // Row 1 runs columns 0..14 with z 1.5 on the left edge and 30 on the right: the span steps
  // ((30 - 1) << 16) / 15 from 1, so column 1 holds 2 (from 1.5 it would hold 3).
  const CoordTexture tex(4, 4);
  GuardedFrame frame;
  draw_triangle_tex_shaded_z(frame.image(), tex.image, {0, 0, 0, 0, 0, 0}, {20, 0, 38, 0, 0, 0},
                             {0, 4, 6, 0, 0, 0});
  EXPECT_EQ(zbuffer.cells[512 + 0], 1);
  EXPECT_EQ(zbuffer.cells[512 + 1], 2);
  EXPECT_EQ(zbuffer.cells[512 + 14], 28);
  EXPECT_EQ(zbuffer.cells[512 + 15], ZBUFFER_EMPTY);
}

// Overlapping random triangles reaching outside the frame, drawn with depth testing, give
// exactly the unclipped reference's colours and depths inside the frame, and the rows of a
// short destination stop at its last row.
TEST_F(ShadedFiller, ClippedTrianglesMatchTheUnclippedSchemeInsideTheFrame) {
  srand15(99);
  const CoordTexture tex(64, 32, 0x7F);
  for (const int rows : {288, 120}) {
    set_viewport(512, 288);
    GuardedFrame frame(rows);
    Canvas colour(512, 288, 800, BACKGROUND);
    Canvas depth(512, 288, 800, static_cast<uint32_t>(ZBUFFER_EMPTY));
    for (int trial = 0; trial < 60; ++trial) {
      int v[3][6];
      for (auto& vertex : v) {
        vertex[0] = rand15() % 900 - 300;   // y
        vertex[1] = rand15() % 1300 - 400;  // x
        vertex[2] = rand15() % 2000;        // z
        vertex[3] = rand15() % 300;         // u
        vertex[4] = rand15() % 300;         // v
        vertex[5] = rand15() % 256;         // s1
      }
      const auto corner = [&](int k) {
        return ShadedVertex{v[k][1], v[k][0], v[k][2], v[k][3], v[k][4], v[k][5]};
      };
      draw_triangle_tex_shaded_z(frame.image(), tex.image, corner(0), corner(1), corner(2));
      reference_shaded(v, [&](int x, int y, int z, int u, int vv, int s) {
        if (y >= rows) return;  // the frame has no such row
        auto& cell = reinterpret_cast<int32_t&>(depth.at(x, y));
        if (cell != ZBUFFER_EMPTY && z < cell) return;
        cell = z;
        const uint32_t texel = tex.texels[(vv & 31) * 64 + (u & 63)];
        const int r = std::max(int(texel >> 16 & 255) - s, 0);
        const int g = std::max(int(texel >> 8 & 255) - s, 0);
        const int b = std::max(int(texel & 255) - s, 0);
        colour.at(x, y) = uint32_t(r << 16 | g << 8 | b);
      });
    }
    ASSERT_TRUE(frame.guards_intact());
    for (int y = 0; y < 288; ++y) {
      for (int x = 0; x < 512; ++x) {
        if (y < rows) {
          ASSERT_EQ(frame.at(x, y), colour.at(x, y)) << x << "," << y;
        }
        ASSERT_EQ(zbuffer.cells[y * 512 + x], int32_t(depth.at(x, y))) << x << "," << y;
      }
    }
  }
}

TEST_F(ShadedFiller, DestinationTallerThanTheDepthBufferStopsAtItsLastRow) {
  set_viewport(64, 8);
  const CoordTexture tex(4, 4);
  GuardedFrame frame(20);
  draw_flat(frame.image(), tex.image, 0, 0);
  draw_triangle_tex_shaded_z(frame.image(), tex.image, {0, 0, 0, 0, 0, 0}, {60, 0, 0, 0, 0, 0},
                             {0, 20, 0, 0, 0, 0});
  EXPECT_NE(frame.at(0, 7), BACKGROUND);
  EXPECT_EQ(frame.at(0, 8), BACKGROUND);
  EXPECT_TRUE(frame.guards_intact());
}

}  // namespace
