/*
 * Checks the affine textured fillers draw_triangle_tex_wrap and draw_triangle_tex in several ways:
 * against hand-drawn 5x5 corner pictures, for exact 16.16 texture stepping, for wrapping, for
 * staying inside the texture, and for surviving extreme or empty input. Random clipped triangles
 * are compared with reference_affine drawn unclipped on an oversized Canvas. Each test draws into
 * a GuardedFrame whose guard words must survive, after SetUp has set a 512x288 viewport.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rand15.h"
#include "raster/triangle.h"
#include "raster/viewport.h"
#include "tests/raster/raster_fixture.h"
#include "tests/raster/raster_reference.h"

namespace {

class AffineFiller : public ::testing::Test {
 protected:
  // Every test starts from the 512x288 viewport that the random comparison's 512 columns and 288
  // rows assume.
  void SetUp() override { set_viewport(512, 288); }
};

// The top-left corner of a frame as text: '.' untouched, '#' written.
std::string corner(const GuardedFrame& frame, int columns, int rows) {
  // Each row ends in a newline, so a 5x5 corner is 30 characters, laid out like the case strings.
  std::string picture;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < columns; ++x) picture += frame.at(x, y) == BACKGROUND ? '.' : '#';
    picture += '\n';
  }
  return picture;
}

TEST_F(AffineFiller, SmallTrianglesCoverExactlyTheirSpans) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1, x2, y2;
    const char* picture;
  };
  // Rows run from the top vertex down to, but not including, the bottom one, and each span stops
  // before its right end. So flat top (0,0),(4,0),(0,4) fills 4, 3, 2 and 1 columns of rows 0..3
  // and leaves row 4 empty. Collinear corners give zero-width spans, and cases with no height draw
  // nothing.
  const Case cases[] = {
      {"flat top", 0, 0, 4, 0, 0, 4, "####.\n###..\n##...\n#....\n.....\n"},
      {"flat bottom", 2, 0, 0, 4, 4, 4, ".....\n.#...\n.##..\n###..\n.....\n"},
      {"vertex order does not matter", 0, 4, 2, 0, 4, 4, ".....\n.#...\n.##..\n###..\n.....\n"},
      {"one row, right column excluded", 0, 0, 3, 0, 0, 1, "###..\n.....\n.....\n.....\n.....\n"},
      {"all on one row", 0, 2, 3, 2, 1, 2, ".....\n.....\n.....\n.....\n.....\n"},
      {"collinear", 0, 0, 2, 2, 4, 4, ".....\n.....\n.....\n.....\n.....\n"},
      {"single point", 2, 2, 2, 2, 2, 2, ".....\n.....\n.....\n.....\n.....\n"},
  };
  const CoordTexture tex(8, 8);
  for (const Case& c : cases) {
    GuardedFrame frame;
    // u = x and v = y, so each pixel holds its own coordinates.
    draw_triangle_tex_wrap(frame.image(), c.x0, c.y0, c.x0, c.y0, c.x1, c.y1, c.x1, c.y1, c.x2,
                           c.y2, c.x2, c.y2, tex.image);
    EXPECT_EQ(corner(frame, 5, 5), c.picture) << c.name;
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (frame.at(x, y) != BACKGROUND) {
          // With u = x and v = y, the texel word v << 8 | u equals y << 8 | x, so every written
          // pixel must have sampled its own position.
          EXPECT_EQ(frame.at(x, y), uint32_t(y << 8 | x)) << c.name;
        }
      }
    }
  }
}

TEST_F(AffineFiller, SpanOfTenColumnsFillsTenAndSteps16Dot16) {
  // Row 0 runs from x 10 to 20 with u 0 .. 20: columns 10..19, u advancing 2 per pixel.
  GuardedFrame frame;
  const CoordTexture tex(32, 4);
  draw_triangle_tex_wrap(frame.image(), 10, 0, 0, 0, 20, 0, 20, 0, 10, 2, 0, 0, tex.image);
  // Column 9 and column 20 stay background: the span starts at the left edge and stops before x
  // 20.
  EXPECT_EQ(frame.at(9, 0), BACKGROUND);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(frame.at(x, 0), uint32_t(2 * (x - 10))) << x;
  EXPECT_EQ(frame.at(20, 0), BACKGROUND);
}

TEST_F(AffineFiller, WrapRepeatsTheTextureAndPlainCopiesTexelWordsUnchanged) {
  GuardedFrame wrapped, plain;
  const CoordTexture tex(4, 4, 0xAB);
  // u runs 0..16 over 16 columns, v 0..9 over 8 rows: four repeats across, two down.
  draw_triangle_tex_wrap(wrapped.image(), 0, 0, 0, 0, 16, 0, 16, 0, 0, 8, 0, 9, tex.image);
  // u advances exactly one per column, so columns 1, 5 and 13 all read texel column 1 (5 and 13
  // wrap by 4). The 0xAB top byte shows the texel word is copied unchanged.
  EXPECT_EQ(wrapped.at(1, 0), 0xAB000001u);
  EXPECT_EQ(wrapped.at(5, 0), 0xAB000001u);
  EXPECT_EQ(wrapped.at(13, 0), 0xAB000001u);
  EXPECT_EQ(wrapped.at(0, 5), 0xAB000100u);  // v = 5.625 wraps to row 1
  // The plain filler on coordinates inside the texture draws what the wrapping one draws.
  GuardedFrame inside_wrap;
  // With u and v at most 3, nothing needs wrapping in the 4x4 texture, so both fillers must leave
  // identical storage, guards included.
  draw_triangle_tex(plain.image(), 0, 0, 0, 0, 4, 0, 3, 0, 0, 4, 0, 3, tex.image);
  draw_triangle_tex_wrap(inside_wrap.image(), 0, 0, 0, 0, 4, 0, 3, 0, 0, 4, 0, 3, tex.image);
  EXPECT_EQ(plain.storage, inside_wrap.storage);
  EXPECT_EQ(plain.at(0, 0), 0xAB000000u);
}

TEST_F(AffineFiller, PlainFillerNeverReadsOutsideTheTexture) {
  // The texture sits inside a larger buffer whose other words are a marker colour.
  std::vector<uint32_t> buffer(64 * 3, 0x00FF00FFu);
  Image tex;
  tex.pixels = buffer.data() + 64;
  tex.width = 8;
  tex.height = 8;
  tex.count = 64;
  for (int i = 0; i < 64; ++i) tex.pixels[i] = 7;
  GuardedFrame frame;
  // u and v here run far outside 0..7, so any texel read before or after the 64 texture words
  // would put the marker colour into the frame.
  draw_triangle_tex(frame.image(), 0, 0, -40, -40, 100, 0, 90, -3, 0, 100, 20, 200, tex);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) ASSERT_NE(frame.at(x, y), 0x00FF00FFu) << x << "," << y;
  }
  EXPECT_EQ(frame.at(0, 0), 7u);
}

// Random triangles reaching past every side: inside the frame each pixel equals the unclipped
// reference; nothing lands outside. Also a destination shorter than the viewport.
TEST_F(AffineFiller, ClippedTrianglesMatchTheUnclippedSchemeInsideTheFrame) {
  // A fixed seed makes every trial reproducible from its number.
  srand15(1234);
  auto coordinate = [](int low, int high) { return low + rand15() % (high - low + 1); };
  // The 100-row pass draws into a destination shorter than the 288-row viewport.
  for (const int rows : {288, 100}) {
    for (int trial = 0; trial < 300; ++trial) {
      int p[12];
      for (int k = 0; k < 3; ++k) {
        p[4 * k] = coordinate(-400, 900);
        p[4 * k + 1] = coordinate(-300, 600);
        // u and v stay within 0..255, so the non-wrapping filler samples the same texels as the
        // reference's masked lookup.
        p[4 * k + 2] = coordinate(0, 255);
        p[4 * k + 3] = coordinate(0, 255);
      }
      const CoordTexture tex(256, 256);
      const bool wrap = trial % 2 == 0;
      GuardedFrame frame(rows);
      if (wrap) {
        draw_triangle_tex_wrap(frame.image(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8],
                               p[9], p[10], p[11], tex.image);
      } else {
        draw_triangle_tex(frame.image(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
                          p[10], p[11], tex.image);
      }
      // A margin of 1000 covers the whole vertex range, x -400..900 and y -300..600, so the
      // reference never writes outside its buffer.
      Canvas canvas(512, rows, 1000, BACKGROUND);
      reference_affine(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11],
                       [&](int x, int y, int u, int v) {
                         canvas.at(x, y) = tex.texels[(v & 255) * 256 + (u & 255)];
                       });
      ASSERT_TRUE(frame.guards_intact()) << trial;
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 512; ++x) {
          ASSERT_EQ(frame.at(x, y), canvas.at(x, y))
              << "trial " << trial << " at " << x << "," << y;
        }
      }
    }
  }
}

// Only the guard words are checked: with coordinates at the int32 limits, the filler just has to
// keep every write inside the frame.
TEST_F(AffineFiller, HugeCoordinatesAndEmptyTexturesDrawSafely) {
  const CoordTexture tex(16, 16);
  GuardedFrame frame;
  draw_triangle_tex_wrap(frame.image(), INT32_MIN, INT32_MIN, 0, 0, INT32_MAX, 0, 5, 5, 0,
                         INT32_MAX, INT32_MAX, INT32_MIN, tex.image);
  draw_triangle_tex(frame.image(), -70000, -70000, 0, 0, 70000, 10, 15, 0, 10, 70000, 0, 15,
                    tex.image);
  EXPECT_TRUE(frame.guards_intact());
  GuardedFrame untouched;
  // An empty Image as texture must leave the frame as it was; (1,1) lies inside the triangle and
  // would otherwise be written.
  draw_triangle_tex_wrap(untouched.image(), 0, 0, 0, 0, 50, 0, 5, 0, 0, 50, 0, 5, Image{});
  draw_triangle_tex(untouched.image(), 0, 0, 0, 0, 50, 0, 5, 0, 0, 50, 0, 5, Image{});
  EXPECT_EQ(untouched.at(1, 1), BACKGROUND);
}

}  // namespace
