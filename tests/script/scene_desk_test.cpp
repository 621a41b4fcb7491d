#include "script/scene_desk.h"

#include <gtest/gtest.h>

#include "show_fixture.h"

namespace {

// The current drawing after the morph at phase value m.
LineSet morphed(float m) {
  const DeskMorph morph = desk_morph(m);
  lineset_lerp(line_sets[0], line_sets[morph.a], line_sets[morph.b], morph.f);
  return line_sets[0];
}

bool same_drawing(LineSet a, LineSet b) {
  for (int k = 0; k < a.count; ++k) {
    const LineSegment& p = a.lines[k];
    const LineSegment& q = b.lines[k];
    if (p.x1 != q.x1 || p.y1 != q.y1 || p.x2 != q.x2 || p.y2 != q.y2) return false;
  }
  return true;
}

}  // namespace

// At each multiple of pi (the phase bounds, as floats) the drawing is exactly one stored
// drawing: S1..S6 are stored drawings 1, 2, 4, 5, 3, 6, kept in line_sets[1..6].
TEST(SceneDesk, EachMultipleOfPiShowsOneStoredDrawingExactly) {
  REQUIRE_SHOW_DATA();
  struct Case {
    double m;
    int stored;
  } cases[] = {{0, 1},           {3.141592654, 2},  {6.283185307, 4},
               {9.424777962, 5}, {12.566370616, 3}, {15.70796327, 6}};
  for (const Case& c : cases) {
    EXPECT_TRUE(same_drawing(morphed(static_cast<float>(c.m)), line_sets[c.stored]))
        << "m " << c.m << " should show stored drawing " << c.stored;
  }
}

// Halfway through a phase the drawing lies between its two neighbours; the phase value runs
// over 6 pi seconds from the first whole cycle before the block.
TEST(SceneDesk, PhaseValueAndMidPhaseBlend) {
  EXPECT_NEAR(desk_morph_phase(113.0f), 113.0 - 5 * 18.849555924, 1e-5);
  EXPECT_NEAR(desk_morph_phase(120.0f), 120.0 - 6 * 18.849555924, 1e-5);
  const DeskMorph mid = desk_morph(static_cast<float>(3.141592654 * 2.5));
  EXPECT_EQ(mid.a, 4);
  EXPECT_EQ(mid.b, 5);
  EXPECT_NEAR(mid.f, 0.5, 1e-6);
}
