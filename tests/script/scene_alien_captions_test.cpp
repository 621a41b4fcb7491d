#include "script/scene_alien_captions.h"

#include <gtest/gtest.h>

// Two seconds in and two out for each caption: the level rises from 0 at 127.5 a second,
// then falls from 255.
TEST(SceneAlienCaptions, CaptionAndLevelAtEachMoment) {
  struct Case {
    float t;
    int caption, level;
  } cases[] = {{112.99f, -1, 0}, {113, 0, 0},   {114, 0, 127},   {115, 0, 255},   {116, 0, 127},
               {117, 1, 0},      {122, 2, 127}, {125.5f, 3, 63}, {128.5f, 3, 63}, {129, -1, 0}};
  for (const Case& c : cases) {
    const AlienCaption shown = alien_caption(c.t);
    EXPECT_EQ(shown.caption, c.caption) << "t " << c.t;
    EXPECT_EQ(shown.level, c.level) << "t " << c.t;
  }
}
