#include "script/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "image/gtex_copy.h"
#include "image/gtex_saturate.h"
#include "platform/demo_clock.h"
#include "script/scene_moon.h"
#include "tests/script/show_fixture.h"

namespace {

const TimelineBlock& block(int number) {
  for (const TimelineBlock& b : timeline_blocks()) {
    if (b.number == number) return b;
  }
  throw std::out_of_range("no block " + std::to_string(number));
}

void draw_at(float t) {
  demo_clock.time = t;
  scene_step();
}

TEST(Timeline, BlocksAreTestedInTheirOrderWithinTheShow) {
  int number = 0;
  for (const TimelineBlock& b : timeline_blocks()) {
    EXPECT_EQ(b.number, ++number);
    EXPECT_LT(b.start, b.end) << "block " << b.number;
    EXPECT_GE(b.start, 0.0);
    EXPECT_LE(b.end, 243.0);
  }
}

// Intervals are half-open: on a shared bound the block that ends there is out, the one that
// starts there is in.
TEST(Timeline, ABlockStartingOnABoundDrawsAndOneEndingOnItDoesNot) {
  struct Case {
    float t;
    int ending, starting;
  } cases[] = {{18.0f, 1, 2}, {33.0f, 2, 3}};
  for (const Case& c : cases) {
    EXPECT_FALSE(block_holds(block(c.ending), c.t)) << c.t;
    EXPECT_TRUE(block_holds(block(c.starting), c.t)) << c.t;
    const float before = std::nextafter(c.t, 0.0f);
    EXPECT_TRUE(block_holds(block(c.ending), before)) << before;
    EXPECT_FALSE(block_holds(block(c.starting), before)) << before;
  }
}

// Half way through the title's fade every channel of the plate is exactly halved.
TEST(Timeline, TitlePlateIsExactlyHalvedAt17Point5) {
  REQUIRE_SHOW_DATA();
  Image plate = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
  gtex_blit(plate, pictures[PIC_SCROLLY], 0, static_cast<int>(200 - 17.5f * 30));
  gtex_sub(plate, pictures[PIC_BLEND1]);
  draw_at(17.5f);
  int lit = 0;
  for (int i = 0; i < plate.count; ++i) {
    const uint32_t halved = (plate.pixels[i] & 0x00FEFEFE) >> 1;
    ASSERT_EQ(back_image.pixels[i], halved) << "pixel " << i;
    lit += halved != 0;
  }
  EXPECT_GT(lit, 1000);  // the plate really shows
  gtex_free(plate);
}

// The emergency picture starts its fade-in from nothing and no panel is up yet: all black.
TEST(Timeline, FrameIsBlackAt18) {
  REQUIRE_SHOW_DATA();
  gtex_fill(back_image, 0x00FFFFFF);
  draw_at(18.0f);
  for (int i = 0; i < back_image.count; ++i) ASSERT_EQ(back_image.pixels[i], 0u) << "pixel " << i;
}

TEST(MoonTiming, KicksStartAt25AndDieAwayInAQuarterSecond) {
  struct Case {
    float t;
    int amount;
  } cases[] = {{33.817f, 25}, {49.9f, 23},   {50.137f, -1}, {33.8f, -1},
               {44.9f, 23},   {62.894f, 25}, {63.2f, -1}};
  for (const Case& c : cases) EXPECT_EQ(glitch_kick(c.t), c.amount) << c.t;
  // Each table rises by more than a kick's length, so one kick at most holds at any time.
  for (const auto table : {glitch_times_a(), glitch_times_b()}) {
    for (size_t i = 1; i < table.size(); ++i) EXPECT_GT(table[i] - table[i - 1], 0.25f);
  }
}

TEST(MoonTiming, CaptionWindows) {
  struct Case {
    float t;
    int caption;
  } cases[] = {{49.38f, -1}, {49.383f, 0}, {52.2f, 5},  {54.49f, 5},
               {55.0f, -1},  {57.5f, 6},   {61.01f, 9}, {61.02f, -1}};
  for (const Case& c : cases) EXPECT_EQ(moon_caption(c.t), c.caption) << c.t;
}

TEST(MoonTiming, TorusRisesTwiceAndSnapsBack) {
  struct Case {
    float t;
    int y;
  } cases[] = {{37.39f, 144}, {37.4f, 184}, {37.7f, 159}, {38.0f, 144}, {41.4f, 194}, {42.0f, 144}};
  for (const Case& c : cases) EXPECT_EQ(torus_centre_y(c.t), c.y) << c.t;
}

// The last pass of the show runs at 243 s or a little past it: no block draws, and the
// frame keeps the picture the previous pass left. Just before, the closing block still draws.
TEST(Timeline, NothingDrawsAtOrPastTheEnd) {
  REQUIRE_SHOW_DATA();
  constexpr uint32_t MARK = 0x00123456;
  struct Case {
    float t;
    bool draws;
  } cases[] = {{242.99f, true}, {243.0f, false}, {243.001f, false}, {250.0f, false}};
  for (const Case& c : cases) {
    gtex_fill(back_image, MARK);
    draw_at(c.t);
    const bool untouched = std::all_of(back_image.pixels, back_image.pixels + back_image.count,
                                       [](uint32_t p) { return p == MARK; });
    EXPECT_EQ(untouched, !c.draws) << c.t;
  }
}

}  // namespace
