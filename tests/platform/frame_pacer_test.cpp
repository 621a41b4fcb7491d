#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t MS = 1000000;  // nanoseconds
constexpr int64_t PERIOD_60 = 1000000000 / 60;

// Runs `frames` frames that each take `work` between the end of the wait and the present,
// starting at `now`; returns the time the last frame began (after its wait).
int64_t run(FramePacer& pacer, int64_t now, int frames, int64_t work) {
  for (int i = 0; i < frames; ++i) {
    now += work;
    now += frame_pacer_after_present(pacer, now);
  }
  return now;
}

TEST(FramePacer, UnknownRefreshMeansSixtyHertz) {
  EXPECT_EQ(frame_pacer_make(0, false).period, PERIOD_60);
  EXPECT_EQ(frame_pacer_make(-1, false).period, PERIOD_60);
  EXPECT_EQ(frame_pacer_make(144, false).period, 1000000000 / 144);
}

// Fast frames are held to the refresh rate: 600 frames of 3 ms take ten seconds, to within a
// period, and each wait is the rest of the period.
TEST(FramePacer, CapHoldsFastFramesToTheRefreshRate) {
  FramePacer pacer = frame_pacer_make(60, false);
  const int64_t start = 5 * MS;
  EXPECT_EQ(frame_pacer_after_present(pacer, start), PERIOD_60);
  EXPECT_EQ(frame_pacer_after_present(pacer, start + PERIOD_60 + 3 * MS), PERIOD_60 - 3 * MS);
  const int64_t end = run(pacer, start + 2 * PERIOD_60, 598, 3 * MS);
  EXPECT_NEAR(double(end - start), 600.0 * PERIOD_60, double(PERIOD_60));
}

// A frame that overruns its period takes the overrun out of the next wait, so the rate holds on
// average; one behind by more than a whole period starts afresh instead of rushing frames out.
TEST(FramePacer, LateFramesCatchUpWithinAPeriodAndStartAfreshBeyondIt) {
  FramePacer pacer = frame_pacer_make(60, false);
  frame_pacer_after_present(pacer, 0);  // the next frame is due at one period
  // Presented 5 ms past the next due time: no wait, and the frame after gets 5 ms less.
  EXPECT_EQ(frame_pacer_after_present(pacer, 2 * PERIOD_60 + 5 * MS), 0);
  EXPECT_EQ(frame_pacer_after_present(pacer, 2 * PERIOD_60 + 6 * MS), PERIOD_60 - 6 * MS);
  // Stalled for a second: one full period from the present, not a burst of frames.
  const int64_t stall = 3 * PERIOD_60 + 1000 * MS;
  EXPECT_EQ(frame_pacer_after_present(pacer, stall), 0);
  EXPECT_EQ(frame_pacer_after_present(pacer, stall + 2 * MS), PERIOD_60 - 2 * MS);
}

// Where presents wait for the refresh themselves the pacer adds nothing; presents coming much
// faster than the refresh show that vsync is not holding, and the cap takes over.
TEST(FramePacer, VsyncThatDoesNotHoldGivesWayToTheCap) {
  FramePacer held = frame_pacer_make(60, true);
  int64_t now = 0;
  for (int i = 0; i < 300; ++i) {
    now += PERIOD_60;
    EXPECT_EQ(frame_pacer_after_present(held, now), 0);
  }
  EXPECT_TRUE(held.vsync);

  FramePacer broken = frame_pacer_make(60, true);
  now = 0;
  int waits = 0;
  for (int i = 0; i < 200; ++i) {
    now += 2 * MS;  // 500 presents a second
    const int64_t wait = frame_pacer_after_present(broken, now);
    if (wait > 0) ++waits;
    now += wait;
  }
  EXPECT_FALSE(broken.vsync);
  EXPECT_EQ(waits, 110);  // 90 presents (one and a half a refresh for a second) pass first
}

}  // namespace
