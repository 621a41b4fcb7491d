/*
 * Tests the line-set routines: sizing a set, filling it from seeded draws, loading stored
 * drawings, blending two sets and drawing segments into an image. TestSet pairs each
 * lineset_create with the delete[] of its segment array, so every test builds sets through it.
 * Tests that check draws reseed rand15 first and replay the same seed to predict the values, and
 * the drawing test sets the viewport before it draws.
 */
#include "image/lineset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/rand15.h"
#include "raster/viewport.h"

namespace {

// A line set the test gives back to the heap.
struct TestSet {
  LineSet set;
  // The set is sized by lineset_create from the vector's length, then the first set.count segments
  // are copied in.
  explicit TestSet(std::vector<LineSegment> lines)
      : set(lineset_create(static_cast<int>(lines.size()))) {
    for (int k = 0; k < set.count; ++k) set.lines[k] = lines[k];
  }
  ~TestSet() { delete[] set.lines; }
};

// Compares the four coordinates field by field, so no equality operator on LineSegment is needed.
bool same(const LineSegment& a, const LineSegment& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

TEST(LineSet, CreateRejectsANegativeCount) {
  // EXPECT_EXIT runs the call in a child process and matches its error output against this
  // message.
  EXPECT_EXIT(lineset_create(-1), ::testing::ExitedWithCode(1),
              "lineset_create: invalid segment count -1");
  TestSet empty({});
  EXPECT_EQ(empty.set.count, 0);
}

TEST(LineSet, RandomDrawsFourValuesPerSegmentInsideTheWorkArea) {
  TestSet s(std::vector<LineSegment>(2000));
  srand15(1234);
  // Replaying seed 1234 predicts the draws: segment 0 takes the first four in the order x1, y1,
  // x2, y2.
  const int first[4] = {rand15(), rand15(), rand15(), rand15()};
  srand15(1234);
  lineset_random(s.set);
  const LineSegment want = {first[0] % 512, first[1] % 288, first[2] % 512, first[3] % 288};
  EXPECT_TRUE(same(s.set.lines[0], want));
  // With 2000 segments the largest coordinate drawn reaches 511 and 287, showing the modulo spans
  // the whole work area.
  int widest = 0, tallest = 0;
  for (const LineSegment* line = s.set.lines; line != s.set.lines + s.set.count; ++line) {
    for (const int x : {line->x1, line->x2}) ASSERT_TRUE(x >= 0 && x < 512) << x;
    for (const int y : {line->y1, line->y2}) ASSERT_TRUE(y >= 0 && y < 288) << y;
    widest = std::max({widest, line->x1, line->x2});
    tallest = std::max({tallest, line->y1, line->y2});
  }
  EXPECT_EQ(widest, 511);  // the whole range is reached
  EXPECT_EQ(tallest, 287);
}

TEST(LineSet, StoredDrawingsAreSixtyFourSegmentsInsideTheWorkArea) {
  for (int d = 0; d < LINE_DRAWING_COUNT; ++d) {
    const LineDrawing& drawing = line_drawings[d];
    for (int k = 0; k < LINE_DRAWING_CAPACITY; ++k) {
      const LineSegment& line = drawing.segments[k];
      // Slots from LINE_DRAWING_SEGMENTS up to the capacity must be all zero; used slots must be
      // real strokes, not points, with both ends in view.
      if (k >= LINE_DRAWING_SEGMENTS) {
        ASSERT_TRUE(same(line, {})) << d << ":" << k;
        continue;
      }
      ASSERT_FALSE(line.x1 == line.x2 && line.y1 == line.y2) << d << ":" << k;
      ASSERT_TRUE(in_view(line.x1, line.y1) && in_view(line.x2, line.y2)) << d << ":" << k;
    }
  }
  // The opening strokes the desk scene's morph starts from.
  const LineSegment head[] = {
      {308, 70, 265, 50}, {265, 50, 202, 56}, {202, 56, 165, 78}, {165, 78, 136, 125}};
  const LineSegment cup[] = {{113, 94, 108, 158}, {108, 158, 181, 161}, {181, 161, 189, 97}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(same(line_drawings[0].segments[k], head[k])) << k;
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(same(line_drawings[1].segments[k], cup[k])) << k;
}

TEST(LineSet, LoadCopiesTheCountAndReadsZerosPastTheTable) {
  // The set is three segments longer than a drawing's table and starts filled with ones, so any
  // slot left unwritten would still read 1.
  TestSet s(std::vector<LineSegment>(LINE_DRAWING_CAPACITY + 3, {1, 1, 1, 1}));
  lineset_load(s.set, line_drawings[2]);
  for (int k = 0; k < LINE_DRAWING_CAPACITY; ++k)
    ASSERT_TRUE(same(s.set.lines[k], line_drawings[2].segments[k])) << k;
  for (int k = LINE_DRAWING_CAPACITY; k < s.set.count; ++k)
    EXPECT_TRUE(same(s.set.lines[k], {})) << k;

  // A set shorter than the table is filled only up to its own count.
  TestSet short_set(std::vector<LineSegment>(2));
  lineset_load(short_set.set, line_drawings[0]);
  EXPECT_TRUE(same(short_set.set.lines[1], line_drawings[0].segments[1]));
}

TEST(LineSet, LerpBlendsAndTruncatesTowardZero) {
  struct Case {
    float f;
    LineSegment a, b, want;
  };
  // Each result is f * a + (1 - f) * b, truncated; for example at f = 0.25, y2 = 0.25 * 100 + 0.75
  // * 200 = 175, and at f = 2, y2 = 80 - 100 = -20.
  const Case cases[] = {
      {0.5f, {0, 0, 10, 10}, {1, 1, 11, 11}, {0, 0, 10, 10}},  // 0.5 and 10.5 truncate
      {1.0f, {5, 6, 7, 8}, {100, 200, 300, 280}, {5, 6, 7, 8}},
      {0.0f, {5, 6, 7, 8}, {100, 200, 300, 280}, {100, 200, 300, 280}},
      {0.25f, {-4, 0, 400, 100}, {1, 0, 0, 200}, {0, 0, 100, 175}},  // -0.25 truncates to 0
      {2.0f, {10, 20, 30, 40}, {0, 0, 0, 100}, {20, 40, 60, -20}},   // extrapolates, no clamp
  };
  for (const Case& c : cases) {
    TestSet out(std::vector<LineSegment>(1)), a({c.a}), b({c.b});
    lineset_lerp(out.set, a.set, b.set, c.f);
    const LineSegment& got = out.set.lines[0];
    EXPECT_TRUE(same(got, c.want))
        << c.f << ": " << got.x1 << "," << got.y1 << "," << got.x2 << "," << got.y2;
  }
}

TEST(LineSet, LerpWritesOnlySegmentsEverySetHolds) {
  TestSet out(std::vector<LineSegment>(3, {9, 9, 9, 9}));
  TestSet a({{0, 0, 0, 0}, {2, 2, 2, 2}}), b({{4, 4, 4, 4}, {6, 6, 6, 6}, {8, 8, 8, 8}});
  // The blend covers only the smallest count of the three sets: segment 1 is 0.5 * 2 + 0.5 * 6 =
  // 4, and out's third segment keeps its nines.
  lineset_lerp(out.set, a.set, b.set, 0.5f);
  EXPECT_TRUE(same(out.set.lines[0], {2, 2, 2, 2}));
  EXPECT_TRUE(same(out.set.lines[1], {4, 4, 4, 4}));
  EXPECT_TRUE(same(out.set.lines[2], {9, 9, 9, 9}));  // a has no third segment
}

TEST(LineSet, DrawMakesLinesTwoPixelsWideAndStaysInsideTheImage) {
  set_viewport(512, 288);
  // One guard row below the 512x288 image catches writes past its end.
  constexpr uint32_t PAPER = 0x00FFFFFF, INK = 0x00102030;
  Image paper = gtex_create(512, 289, PAPER);
  TestSet s({{10, 5, 20, 5},          // horizontal: columns 10..19 and 11..20
             {511, 280, 511, 287},    // along the right edge: the copy would wrap to column 0
             {511, 287, 511, 287}});  // a point in the last pixel: its pixel lies right of it
  lineset_draw(paper, s.set, INK);
  const auto at = [&](int x, int y) { return paper.pixels[y * 512 + x]; };
  for (int x = 8; x < 23; ++x) EXPECT_EQ(at(x, 5), x >= 10 && x <= 20 ? INK : PAPER) << x;
  for (int y = 280; y < 287; ++y) {
    EXPECT_EQ(at(511, y), INK) << y;
    EXPECT_EQ(at(0, y + 1), PAPER) << y;  // the next row's first pixel is not touched
  }
  for (int x = 0; x < 512; ++x) ASSERT_EQ(at(x, 288), PAPER) << x;
  int inked = 0;
  // The total shows end points are not drawn: columns 10..19 plus the copy one pixel right at
  // 11..20 give 11 pixels, and rows 280..286 of column 511 give 7. The single-pixel segment adds
  // nothing, and no copy is drawn past column 511.
  for (int k = 0; k < 512 * 288; ++k) inked += paper.pixels[k] == INK;
  EXPECT_EQ(inked, 11 + 7);
  gtex_free(paper);
}
