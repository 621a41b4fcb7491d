#include "effects/wanderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/rand15.h"

namespace {

constexpr double BOX = static_cast<double>(0.7f);

double u01(int r) { return r * (1.0 / 32767.0); }
double u11(int r) { return r * (2.0 / 32767.0) - 1.0; }

double speed(const Wanderer& w) {
  return std::sqrt(w.velocity[0] * w.velocity[0] + w.velocity[1] * w.velocity[1] +
                   w.velocity[2] * w.velocity[2]);
}

// Set-up draws the target x, y, z and then the timer; an expired timer draws the timer first
// and then the target.
TEST(Wanderers, DrawTargetsAndTimersInOrder) {
  srand15(4242);
  int r[8];
  for (int& v : r) v = rand15();

  srand15(4242);
  Wanderer w;
  w.position[0] = 0.3;
  wanderer_init(w);
  EXPECT_EQ(w.position[0], 0.0);
  EXPECT_EQ(w.target[0], 0.5 * u11(r[0]));
  EXPECT_EQ(w.target[1], 0.5 * u11(r[1]));
  EXPECT_EQ(w.target[2], 0.5 * u11(r[2]));
  EXPECT_EQ(w.timer, u01(r[3]));

  w.timer = 0.25;
  wanderer_update(w, 0.5);
  EXPECT_EQ(w.timer, u01(r[4]));
  EXPECT_EQ(w.target[0], 0.5 * u11(r[5]));
  EXPECT_EQ(w.target[1], 0.5 * u11(r[6]));
  EXPECT_EQ(w.target[2], 0.5 * u11(r[7]));
}

// Hand-worked single steps (the timer kept far from 0 so that no target is drawn).
TEST(Wanderers, StepsMoveSteerLimitAndStopAtTheBox) {
  struct Case {
    const char* name;
    double position[3], velocity[3], target[3], dt;
    double want_position[3], want_velocity[3];
  };
  const Case cases[] = {
      // c = (0.3, 0, -0.4), |c| = 0.5, s = 0.1 / 0.5: a pull of (0.06, 0, -0.08).
      {"steer", {0, 0, 0}, {0, 0, 0}, {0.3, 0, -0.4}, 1.0, {0, 0, 0}, {0.06, 0, -0.08}},
      // Moves by dt * v first, then steers from the new position: c = (0, 0.4, 0), s = 0.25.
      {"move then steer", {0, 0, 0}, {0.1, 0, 0}, {0.1, 0.4, 0}, 1.0, {0.1, 0, 0}, {0.1, 0.1, 0}},
      // (0.5, 0, 0) plus a pull of 0.05 along x is over 0.2: scaled back to 0.2.
      {"speed limit", {0, 0, 0}, {0.5, 0, 0}, {0.4, 0, 0}, 0.5, {0.25, 0, 0}, {0.2, 0, 0}},
      // x passes 0.7 and z passes -0.7: both are held at the float walls with their speed 0.
      {"walls",
       {0.65, 0, -0.65},
       {0.1, 0, -0.1},
       {0.75, 0.3, -0.75},
       1.0,
       {BOX, 0, -BOX},
       {0, 0.1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wanderer w;
    for (int a = 0; a < 3; ++a) {
      w.position[a] = c.position[a];
      w.velocity[a] = c.velocity[a];
      w.target[a] = c.target[a];
    }
    w.timer = 100;
    wanderer_update(w, c.dt);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(w.position[a], c.want_position[a], 1e-12) << "axis " << a;
      EXPECT_NEAR(w.velocity[a], c.want_velocity[a], 1e-12) << "axis " << a;
    }
  }
}

// Long runs with the scene's step, the set-up's step and a coarse one: every coordinate stays
// inside the box and the speed never passes 0.2.
TEST(Wanderers, StayInTheBoxBelowTheSpeedLimit) {
  srand15(9);
  for (const double dt : {0.03, 1.0, 7.5}) {
    Wanderer w;
    wanderer_init(w);
    for (int n = 0; n < 20000; ++n) {
      wanderer_update(w, dt);
      for (const double p : w.position) ASSERT_TRUE(p >= -BOX && p <= BOX) << p << " dt " << dt;
      ASSERT_LE(speed(w), 0.2 + 1e-12) << "dt " << dt;
    }
  }
}

// On its target the pull has no direction: the velocity stays 0 instead of turning into NaN.
TEST(Wanderers, OnItsTargetStaysFinite) {
  Wanderer w;
  w.position[0] = w.target[0] = 0.25;
  w.position[1] = w.target[1] = -0.125;
  w.timer = 100;
  wanderer_update(w, 0.03);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(w.velocity[a], 0.0);
    EXPECT_EQ(w.position[a], w.target[a]);
  }
}

}  // namespace
