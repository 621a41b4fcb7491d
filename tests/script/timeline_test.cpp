#include "script/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/demo_clock.h"
#include "tests/script/show_fixture.h"

namespace {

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
    demo_clock.time = c.t;
    scene_step();
    const bool untouched = std::all_of(back_image.pixels, back_image.pixels + back_image.count,
                                       [](uint32_t p) { return p == MARK; });
    EXPECT_EQ(untouched, !c.draws) << c.t;
  }
}

}  // namespace
