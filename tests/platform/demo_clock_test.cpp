#include "platform/demo_clock.h"

#include <gtest/gtest.h>

namespace {

// A clock that reads whatever the test sets.
int64_t fake_ticks = 0;
int64_t fake_reader() { return fake_ticks; }

// An output that reports whatever the test sets.
OutputPosition fake_output;
OutputPosition fake_output_reader() { return fake_output; }

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { clock_install_reader(fake_reader); }
  void TearDown() override {
    clock_install_reader(nullptr);
    clock_install_output(nullptr);
  }
};

TEST_F(Clock, TimeIsSecondsSinceStartAndStepFollowsIt) {
  fake_ticks = 5'000'000'000;  // the reference can be anything
  clock_start();
  EXPECT_EQ(demo_clock.time, 0.0f);
  fake_ticks += 1'500'000'000;
  EXPECT_EQ(clock_update(), 1);
  EXPECT_EQ(demo_clock.time, 1.5f);
  EXPECT_EQ(demo_clock.step, 1.5f);  // the first step equals the time
  EXPECT_EQ(demo_clock.previous, 0.0f);
  fake_ticks += 250'000'000;
  EXPECT_EQ(clock_update(), 2);
  EXPECT_EQ(demo_clock.time, 1.75f);
  EXPECT_EQ(demo_clock.step, 0.25f);
  EXPECT_EQ(demo_clock.previous, 1.5f);
  EXPECT_EQ(clock_counters.updates, 2);

  // A new start clears everything and counts from the new reference.
  clock_start();
  EXPECT_EQ(demo_clock.time, 0.0f);
  EXPECT_EQ(demo_clock.previous, 0.0f);
  EXPECT_EQ(clock_counters.updates, 0);
  fake_ticks += 100'000'000;
  clock_update();
  EXPECT_FLOAT_EQ(demo_clock.time, 0.1f);
}

// Near 200 s a float resolves only 15 microseconds; the step of 3 microseconds comes from the
// exact quotient minus the previous time, not from two rounded times.
TEST_F(Clock, StepComesFromTheFullPrecisionQuotient) {
  fake_ticks = 0;
  clock_start();
  fake_ticks = 200'000'000'000;
  clock_update();
  fake_ticks += 3'000;
  clock_update();
  EXPECT_EQ(demo_clock.time, 200.0f);
  EXPECT_NEAR(demo_clock.step, 3e-6f, 1e-9f);
}

// With an output installed, the demo time is the music heard: nothing before the first sound,
// then what the output has played less what it holds.
TEST_F(Clock, FollowsAnInstalledOutput) {
  clock_install_output(fake_output_reader);
  fake_ticks = 3'000'000'000;
  fake_output = {true, 1000, 0, 0, 0};
  clock_start();
  fake_ticks += 100'000'000;
  clock_update();
  EXPECT_EQ(demo_clock.time, 0.0f);  // nothing heard yet
  // A callback 20 ms ago handed out 0.5 s of music, of which the output still holds 0.25 s.
  fake_output = {true, 1000, 500, 250, fake_ticks};
  fake_ticks += 20'000'000;
  clock_update();
  EXPECT_FLOAT_EQ(demo_clock.time, 0.27f);
  EXPECT_FLOAT_EQ(demo_clock.step, 0.27f);
  EXPECT_EQ(clock_follow.led, 2);
  EXPECT_EQ(clock_counters.updates, 2);
}

TEST(ClockSteady, FirstUpdateIsASmallNonNegativeTime) {
  clock_start();
  clock_update();
  EXPECT_GE(demo_clock.time, 0.0f);
  EXPECT_LT(demo_clock.time, 5.0f);
  EXPECT_EQ(demo_clock.step, demo_clock.time);
}

}  // namespace
