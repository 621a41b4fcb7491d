#include "platform/demo_clock.h"

#include <gtest/gtest.h>

namespace {

// A clock that reads whatever the test sets.
int64_t fake_ticks = 0;
int64_t fake_reader() { return fake_ticks; }

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { clock_install_reader(fake_reader); }
  void TearDown() override { clock_install_reader(nullptr); }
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

TEST(ClockSteady, FirstUpdateIsASmallNonNegativeTime) {
  clock_start();
  clock_update();
  EXPECT_GE(demo_clock.time, 0.0f);
  EXPECT_LT(demo_clock.time, 5.0f);
  EXPECT_EQ(demo_clock.step, demo_clock.time);
}

}  // namespace
