#include "effects/strands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/rand15.h"
#include "raster/viewport.h"
#include "tests/raster/raster_fixture.h"

namespace {

std::string setup_output(uint32_t seed) {
  testing::internal::CaptureStdout();
  strands_setup(seed);
  return testing::internal::GetCapturedStdout();
}

// The six position lines of a strand at angle sin/cos (as printed) and its two line breaks.
std::string strand_block(const char* sin_a, const char* cos_a) {
  std::string block;
  for (const char* y : {"0.183333", "0.366667", "0.550000", "0.733333", "0.916667", "1.100000"}) {
    block += std::string("{") + sin_a + ", " + y + ", " + cos_a + "}\n";
  }
  return block + "\n\n";
}

// The springs, the spacing, then 23 groups of seven strands whose angle restarts with each
// group; the seventh strand sits at a float 2 pi, so its sine prints as -0.000000.
TEST(Strands, SetupPrintsItsTracesInOrder) {
  std::string group = strand_block("0.781831", "0.623490") + strand_block("0.974928", "-0.222521") +
                      strand_block("0.433884", "-0.900969") +
                      strand_block("-0.433884", "-0.900969") +
                      strand_block("-0.974928", "-0.222521") +
                      strand_block("-0.781832", "0.623490") + strand_block("-0.000000", "1.000000");
  std::string expected = "{0, 1}\n{1, 2}\n{2, 3}\n{3, 4}\n{4, 5}\n{5, 6}\nspacing: 0.897598\n";
  for (int g = 0; g < STRAND_GROUPS; ++g) expected += group;
  EXPECT_EQ(setup_output(77), expected);
}

// Each chain rises from its pinned root on a unit ring round the y axis; its last particle
// waits at the origin. The springs join neighbours with the float constants widened.
TEST(Strands, SetupLeavesTheRestingPose) {
  setup_output(77);
  const ParticleSystem& strand = strands[7 + 2];  // the third strand of the second group
  ASSERT_EQ(strand.particle_count, 7);
  ASSERT_EQ(strand.force_count, 3);
  const float angle = 0.8975979f + 0.8975979f + 0.8975979f;
  for (int k = 0; k < 6; ++k) {
    const Vec3& p = strand.particles[k]->position;
    EXPECT_FLOAT_EQ(p.x, std::sin(angle));
    EXPECT_FLOAT_EQ(p.z, std::cos(angle));
    EXPECT_NEAR(p.y, 0.18333334 * k, 1e-6);
    EXPECT_EQ(strand.particles[k]->pinned, k == 0 ? 1 : 0);
  }
  const Vec3& last = strand.particles[6]->position;
  EXPECT_EQ(last.x, 0.0f);
  EXPECT_EQ(last.y, 0.0f);
  EXPECT_EQ(last.z, 0.0f);
}

// The seed is taken right before the wanderers, which use the first draws: each is set up and
// advanced once by 1.0. The same seed gives the same wanderers, another seed others.
TEST(Strands, SeedDecidesTheWanderers) {
  setup_output(1234);
  srand15(1234);
  for (const Wanderer& got : wanderers) {
    Wanderer w;
    wanderer_init(w);
    wanderer_update(w, 1.0);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(got.position[a], w.position[a]);
      EXPECT_EQ(got.target[a], w.target[a]);
    }
    EXPECT_EQ(got.timer, w.timer);
  }
  const double first = wanderers[5].target[1];
  setup_output(1235);
  EXPECT_NE(wanderers[5].target[1], first);
}

// The x axis is the depth axis: a particle at x = -45 lies twice as far out as the eye.
TEST(Strands, ProjectionLooksAlongX) {
  const StrandPoint middle = strand_project({0, 0, 0});
  EXPECT_EQ(middle.sx, 256.0f);
  EXPECT_EQ(middle.sy, 144.0f);
  const StrandPoint point = strand_project({-45, 9, 5});
  EXPECT_FLOAT_EQ(point.sx, 384.0f);
  EXPECT_FLOAT_EQ(point.sy, 129.6f);
}

// An end is drawn only when its truncated position lies strictly inside the frame: sx = 0.5
// truncates to 0 and is not drawn, nor is anything not finite.
TEST(Strands, EndsDrawnOnlyStrictlyInsideTheFrame) {
  struct Case {
    float sx, sy;
    bool drawn;
  } cases[] = {{0.5f, 100, false},   {0.99f, 100, false},  {1.0f, 100, true},
               {511.9f, 100, true},  {512.0f, 100, false}, {-0.5f, 100, false},
               {100, 0.5f, false},   {100, 1.0f, true},    {100, 287.9f, true},
               {100, 288.0f, false}, {NAN, 100, false},    {100, INFINITY, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(strand_point_drawn({c.sx, c.sy}), c.drawn) << c.sx << ", " << c.sy;
  }
}

// A scene's worth of frames (22 s at 60 frames a second) on a white page: the phase turns by
// 0.03 a frame, the roots ride their rings, the chains stay bounded, only shades between white
// and the strand colour appear and nothing is written outside the frame.
TEST(Strands, FramesDrawChainsInsideTheFrame) {
  set_viewport(512, 288);
  setup_output(2026);
  GuardedFrame frame;
  float phase = 0;
  int drawn = 0;
  for (int n = 0; n < 1320; ++n) {
    std::fill(frame.pixels(), frame.pixels() + frame.width * frame.rows, 0x00FFFFFF);
    const Wanderer w = wanderers[3];
    strands_frame(frame.pixels(), phase);
    ASSERT_TRUE(frame.guards_intact());
    if (n % 30 != 0) continue;
    for (int i = 0; i < frame.width * frame.rows; ++i) {
      const uint32_t p = frame.pixels()[i];
      const uint32_t r = p >> 16, g = p >> 8 & 0xFF, b = p & 0xFF;
      ASSERT_TRUE(r >= 74 && g >= 75 && b >= 65 && p <= 0x00FFFFFF) << std::hex << p;
      drawn += p != 0x00FFFFFF;
    }
    // The last pass placed the root of strand 1 of group 3 on its ring round the wanderer
    // as it stood before the frame moved it.
    const float angle = 2 * 0.8975979f;
    const Vec3& root = strands[3 * 7 + 1].particles[0]->position;
    ASSERT_FLOAT_EQ(root.x, std::cos(double{angle + phase}) + 40 * w.position[0] - 2);
    ASSERT_FLOAT_EQ(root.y, std::sin(double{angle + phase}) + 40 * w.position[1] - 2);
    ASSERT_FLOAT_EQ(root.z, 40 * w.position[2] - std::sin(double{angle}));
  }
  EXPECT_GT(drawn, 0);
  EXPECT_NEAR(phase, 1320 * 6 * 0.005, 0.5);
  // Roots stay within 40 * 0.7 + 3 of the origin; the chains hang close by, unexploded.
  for (const ParticleSystem& strand : strands) {
    for (int k = 0; k < strand.particle_count; ++k) {
      const Vec3& p = strand.particles[k]->position;
      ASSERT_TRUE(std::abs(p.x) < 60 && std::abs(p.y) < 60 && std::abs(p.z) < 60);
    }
  }
}

}  // namespace
