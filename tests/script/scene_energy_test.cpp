#include "script/scene_energy.h"

#include <gtest/gtest.h>

// The level runs down from 255 to 0 over two seconds and then wraps through its low byte:
// just past 142 s it is -1, which weighs like 255 (all energy texture) again.
TEST(SceneEnergy, CrossfadeLevelWrapsThroughItsLowByte) {
  struct Case {
    float t;
    int level;
  } cases[] = {{140, 255}, {141, 127}, {142.001f, 0}, {142.01f, -1}, {143.99f, -253}};
  for (const Case& c : cases) EXPECT_EQ(energy_fade_level(c.t), c.level) << "t " << c.t;
  EXPECT_EQ(energy_fade_level(142.01f) & 255, 255);
}
