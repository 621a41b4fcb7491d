#include "raster/line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/rand15.h"
#include "raster/viewport.h"
#include "tests/raster/raster_fixture.h"
#include "tests/raster/raster_reference.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

class Lines : public ::testing::Test {
 protected:
  void SetUp() override {
    set_viewport(512, 288);
    set_clip_rect(0, 511, 287, 0);
  }
};

// The stepping rule written out plainly, unbounded: every pixel it sets.
Pixels reference_line(int x0, int y0, int x1, int y1) {
  Pixels set;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 - x0 >= 0 ? 1 : -1, sy = y1 - y0 >= 0 ? 1 : -1;
  int err = 0, x = x0, y = y0;
  if (dx > dy) {
    for (int i = 0; i < dx; ++i) {
      err += dy;
      if (err >= dx) err -= dx, y += sy;
      set.insert({x, y});
      x += sx;
    }
  } else {
    for (int i = 0; i < (dy > 0 ? dy : 1); ++i) {
      err += dx;
      if (err >= dy) err -= dy, x += sx;
      set.insert({x, y});
      y += sy;
    }
  }
  return set;
}

// The pixels a frame holds in `colour`, after checking its guard zones.
Pixels drawn(const GuardedFrame& frame, uint32_t colour) {
  EXPECT_TRUE(frame.guards_intact());
  Pixels set;
  for (int y = 0; y < frame.rows; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.at(x, y) == colour) set.insert({x, y});
    }
  }
  return set;
}

Pixels inside_viewport(const Pixels& all) {
  Pixels set;
  for (const auto& [x, y] : all) {
    if (x >= 0 && x < 512 && y >= 0 && y < 288) set.insert({x, y});
  }
  return set;
}

TEST_F(Lines, StepsAsBresenhamWithTheEndPointExcluded) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    Pixels expected;
  };
  const std::vector<Case> cases = {
      {"diagonal", 0, 0, 3, 3, {{1, 0}, {2, 1}, {3, 2}}},
      {"zero length", 7, 5, 7, 5, {{8, 5}}},
      {"vertical", 4, 2, 4, 6, {{4, 2}, {4, 3}, {4, 4}, {4, 5}}},
      {"vertical upward", 4, 6, 4, 2, {{4, 6}, {4, 5}, {4, 4}, {4, 3}}},
      {"horizontal leftward", 5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
      {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
  };
  for (const Case& c : cases) {
    GuardedFrame frame;
    draw_line(frame.pixels(), c.x0, c.y0, c.x1, c.y1, 0xFF);
    EXPECT_EQ(drawn(frame, 0xFF), c.expected) << c.name;
    EXPECT_EQ(reference_line(c.x0, c.y0, c.x1, c.y1), c.expected) << c.name;
  }
}

// Lines leaving the viewport in every direction set exactly the pixels of the unbounded
// stepper that lie inside, and nothing else (no wrap into the next row, no overrun).
TEST_F(Lines, DrawLineWritesOnlyInsideTheViewport) {
  srand15(77);
  for (int trial = 0; trial < 400; ++trial) {
    const int x0 = rand15() % 1400 - 400, y0 = rand15() % 1000 - 350;
    const int x1 = rand15() % 1400 - 400, y1 = rand15() % 1000 - 350;
    GuardedFrame frame;
    draw_line(frame.pixels(), x0, y0, x1, y1, 0xFF);
    ASSERT_EQ(drawn(frame, 0xFF), inside_viewport(reference_line(x0, y0, x1, y1)))
        << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
  // The border lines the scenes draw, one of them touching column 512 when shifted.
  GuardedFrame frame;
  draw_line(frame.pixels(), 511, 0, 511, 287, 0xFF);
  draw_line(frame.pixels(), 512, 0, 512, 288, 0xEE);
  EXPECT_EQ(drawn(frame, 0xFF).size(), 287u);
  EXPECT_TRUE(drawn(frame, 0xEE).empty());
}

TEST_F(Lines, ExtremeEndPointsFinishWithoutWritingOutside) {
  GuardedFrame frame;
  draw_line(frame.pixels(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0xFF);
  draw_line(frame.pixels(), INT_MAX, 10, INT_MIN, 10, 0xFF);
  draw_line_clipped(frame.pixels(), INT_MIN, INT_MAX, INT_MAX, INT_MIN, 0xFF);
  draw_line_clipped(frame.pixels(), INT_MIN, 20, INT_MAX, 20, 0xFF);
  EXPECT_TRUE(frame.guards_intact());
  EXPECT_EQ(frame.at(0, 10), 0xFFu);
  EXPECT_EQ(frame.at(511, 10), 0xFFu);
  EXPECT_EQ(frame.at(0, 20), 0xFFu);
}

TEST_F(Lines, ClippedLinesAreCutToTheClipRectangle) {
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    int first_x, last_x, row;  // expected pixels on one row, or none when first_x > last_x
  };
  const Case cases[] = {
      {"horizontal across", -50, 10, 600, 10, 0, 510, 10},
      {"entirely left", -90, 5, -10, 50, 1, 0, 0},
      {"entirely below", 10, 300, 400, 900, 1, 0, 0},
      {"inside", 3, 4, 9, 4, 3, 8, 4},
  };
  for (const Case& c : cases) {
    GuardedFrame frame;
    draw_line_clipped(frame.pixels(), c.x0, c.y0, c.x1, c.y1, 0xFF);
    Pixels expected;
    for (int x = c.first_x; x <= c.last_x; ++x) expected.insert({x, c.row});
    EXPECT_EQ(drawn(frame, 0xFF), expected) << c.name;
  }
}

TEST_F(Lines, ClipRectArgumentOrderAndCutPoints) {
  set_clip_rect(10, 20, 40, 30);  // xmin, xmax, ymax, ymin
  EXPECT_EQ(clip_rect.xmin, 10);
  EXPECT_EQ(clip_rect.xmax, 20);
  EXPECT_EQ(clip_rect.ymin, 30);
  EXPECT_EQ(clip_rect.ymax, 40);
  // A diagonal through the rectangle is cut to (10, 30)..(20, 40) and drawn from there.
  GuardedFrame frame;
  draw_line_clipped(frame.pixels(), 0, 20, 50, 70, 0xFF);
  EXPECT_EQ(drawn(frame, 0xFF), reference_line(10, 30, 20, 40));
  // A steep line cut at both ends; each cut truncates toward zero and the second one works
  // from the already cut first end: y = 30 gives x = 12 + 30 * 6 / 100 = 13, then y = 40
  // gives x = 13 + 10 * 5 / 70 = 13.
  GuardedFrame steep;
  draw_line_clipped(steep.pixels(), 12, 0, 18, 100, 0xFF);
  EXPECT_EQ(drawn(steep, 0xFF), reference_line(13, 30, 13, 40));
}

TEST_F(Lines, InvertedClipRectDrawsNothing) {
  set_clip_rect(100, 50, 100, 0);
  GuardedFrame frame;
  draw_line_clipped(frame.pixels(), 0, 0, 300, 100, 0xFF);
  set_clip_rect(0, 511, 10, 20);
  draw_line_clipped(frame.pixels(), 0, 0, 300, 100, 0xFF);
  EXPECT_TRUE(drawn(frame, 0xFF).empty());
}

}  // namespace
