#include <gtest/gtest.h>

#include <algorithm>

#include "core/rand15.h"
#include "geometry/metaballs.h"
#include "platform/demo_clock.h"
#include "script/scenes.h"
#include "tests/script/show_fixture.h"

namespace {

// The balls move by 6.5 times the clock's step (the only use of the step in the show): the
// scene leaves them where metaballs_update(6.5 step) puts them, new targets drawn alike.
TEST(SceneMetaballs, BallsMoveBySixAndAHalfTimesTheStep) {
  REQUIRE_SHOW_DATA();
  MetaBall before[METABALL_COUNT], expected[METABALL_COUNT];
  std::copy(metaballs, metaballs + METABALL_COUNT, before);
  for (const float step : {1 / 60.0f, 0.1f, 0.4f}) {
    std::copy(before, before + METABALL_COUNT, metaballs);
    srand15(5);
    metaballs_update(static_cast<float>(6.5 * step));
    std::copy(metaballs, metaballs + METABALL_COUNT, expected);

    std::copy(before, before + METABALL_COUNT, metaballs);
    srand15(5);
    demo_clock.step = step;
    scene_metaballs(162.0f);
    for (int b = 0; b < METABALL_COUNT; ++b) {
      EXPECT_EQ(metaballs[b].position.x, expected[b].position.x) << step;
      EXPECT_EQ(metaballs[b].position.y, expected[b].position.y) << step;
      EXPECT_EQ(metaballs[b].position.z, expected[b].position.z) << step;
      EXPECT_EQ(metaballs[b].timer, expected[b].timer) << step;
    }
  }
}

}  // namespace
