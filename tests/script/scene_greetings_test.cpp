#include "script/scene_greetings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The x of every placement of greetings picture `picture` (0-based) at t; they must agree.
int placed_x(float t, int picture) {
  std::map<int, int> seen;
  for (const GreetingsBlit& blit : greetings_strip(t)) {
    if (blit.picture == picture) seen[blit.x]++;
  }
  EXPECT_EQ(seen.size(), 1u) << "picture " << picture << " at t " << t;
  return seen.empty() ? -99999 : seen.begin()->first;
}

}  // namespace

// The first picture enters at x = 256, just outside the 256-pixel texture, and reaches 0 at
// 83.56 s; the eleventh reaches 0 at 109.16 s. Pictures 2 to 10 are placed twice, always at
// one spot; pictures lie 256 pixels apart.
TEST(SceneGreetings, StripPositions) {
  EXPECT_EQ(placed_x(81.0f, 0), 256);
  EXPECT_EQ(placed_x(81.0f, 1), 512);
  EXPECT_EQ(placed_x(83.56f, 0), 0);
  EXPECT_EQ(placed_x(109.16f, 10), 0);
  EXPECT_EQ(placed_x(109.16f, 9), -256);
  for (const float t : {81.5f, 90.01f, 97.3f, 104.77f, 112.99f}) {
    for (int picture = 0; picture < 11; ++picture) placed_x(t, picture);
  }
}

// Dark grain over the last 0.3 s of every 4, bright grain over the last 0.17 s of every 7.
// 99.7 as a float lies just below 99.7, so fmod gives 3.6999969 and no grain yet.
TEST(SceneGreetings, GrainWindows) {
  struct Case {
    float t;
    bool dark, bright;
  } cases[] = {{100.75f, false, false}, {99.8f, true, false},  {99.7f, false, false},
               {97.5f, false, false},   {97.85f, false, true}, {111.9f, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(dark_grain_holds(c.t), c.dark) << "t " << c.t;
    EXPECT_EQ(bright_grain_holds(c.t), c.bright) << "t " << c.t;
  }
}
