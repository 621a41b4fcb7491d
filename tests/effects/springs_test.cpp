#include "effects/springs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double TOLERANCE = 1e-6;

void expect_vec(const Vec3& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, TOLERANCE);
  EXPECT_NEAR(v.y, y, TOLERANCE);
  EXPECT_NEAR(v.z, z, TOLERANCE);
}

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool same(const Vec3& p, const Vec3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

bool same(const Particle& p, const Particle& q) {
  return p.pinned == q.pinned && p.mass == q.mass && same(p.position, q.position) &&
         same(p.velocity, q.velocity) && same(p.force, q.force) &&
         same(p.position_derivative, q.position_derivative) &&
         same(p.velocity_derivative, q.velocity_derivative);
}

// Two particles on the x axis, a at the origin at rest and b at x = 2 moving away at 0.5,
// joined by a spring of rest length 1 (stiffness 0.8, damping 0.04) and pulled down by
// gravity 0.04.
class TwoParticles : public ::testing::Test {
 protected:
  std::unique_ptr<ParticleSystem> system = std::make_unique<ParticleSystem>();
  GravityForce gravity;
  DragForce drag;
  SpringForce springs;

  void SetUp() override {
    gravity.strength = 0.04;
    gravity.direction = {0, -1, 0};
    spring_force_create_springs(springs, 1);
    *springs.springs[0] = {0, 1, 0.8, 0.04, 1.0};
    system_create_particles(*system, 2);
    system_add_force(*system, &gravity);
    system_add_force(*system, &drag);
    system_add_force(*system, &springs);
    b().position = {2, 0, 0};
    b().velocity = {0.5f, 0, 0};
  }
  Particle& a() { return *system->particles[0]; }
  Particle& b() { return *system->particles[1]; }
};

// Spring force on a: e = (2 - 1) * 0.8, damping -1 * 0.04 * (0 - 0.5) along x, so 0.82 towards
// b, and -0.82 on b; both also carry -0.04 in y. With dt = 0.5 the Euler stage moves b by
// 0.25 and the velocities by half the force.
TEST_F(TwoParticles, SingleStageMovesByTheFirstDerivatives) {
  system_step(*system, 0.5, 1);
  expect_vec(a().force, 0.82, -0.04, 0);
  expect_vec(b().force, -0.82, -0.04, 0);
  expect_vec(a().position, 0, 0, 0);
  expect_vec(a().velocity, 0.41, -0.02, 0);
  expect_vec(b().position, 2.25, 0, 0);
  expect_vec(b().velocity, 0.09, -0.02, 0);
}

// Half stage (dt/2 = 0.25): a moves by 0.25 * (0.82, -0.04) only, b by 0.25 * (0.5, 0) and by
// 0.25 * (-0.82, -0.04), to a = (0.205, -0.01), b = (1.92, -0.01); velocities unchanged. The
// spring is then 1.715 long: 0.715 * 0.8 + 0.02 = 0.592, added onto the first forces with a
// second gravity pull: a gets (1.412, -0.08). The full stage moves from the half-stage state.
TEST_F(TwoParticles, TwoStagesAddTheSecondForcesOntoTheFirst) {
  system_step(*system, 0.5, 2);
  expect_vec(a().force, 1.412, -0.08, 0);
  expect_vec(b().force, -1.412, -0.08, 0);
  expect_vec(a().position, 0.205, -0.01, 0);
  expect_vec(a().velocity, 0.706, -0.04, 0);
  expect_vec(b().position, 2.17, -0.01, 0);
  expect_vec(b().velocity, -0.206, -0.04, 0);
  EXPECT_EQ(system->stage_particles[0], &a());
  EXPECT_EQ(system->stage_particles[1], &b());
}

// Off the axes the damping works per axis, weighted by the square of the direction component:
// a - b = (-3, -4, 0), u = (-0.6, -0.8, 0), e = 4 * 0.8 = 3.2, relative velocity (1, 2, 0):
// fx = 0.6 * (3.2 - 0.6 * 0.04 * 1), fy = 0.8 * (3.2 - 0.8 * 0.04 * 2). Drag 0.5 adds -v / 2.
TEST_F(TwoParticles, SpringDampsEachAxisByItsDirectionSquared) {
  gravity.strength = 0;
  drag.coefficient = 0.5;
  b().position = {3, 4, 0};
  b().velocity = {0, 0, 0};
  a().velocity = {1, 2, 0};
  system_step(*system, 0.5, 1);
  expect_vec(a().force, 0.6 * 3.176 - 0.5, 0.8 * 3.136 - 1.0, 0);
  expect_vec(b().force, -0.6 * 3.176, -0.8 * 3.136, 0);
}

// A pinned particle gets no force at all (gravity and drag test pinned == 1, the spring
// pinned == 0), so it neither moves nor gains speed, while its partner still feels the spring.
TEST_F(TwoParticles, PinnedParticleStaysPut) {
  a().pinned = 1;
  for (int n = 0; n < 20; ++n) system_step(*system, 0.2, 2);
  expect_vec(a().force, 0, 0, 0);
  expect_vec(a().position, 0, 0, 0);
  expect_vec(a().velocity, 0, 0, 0);
  EXPECT_LT(b().position.x, 2.0f);
}

TEST_F(TwoParticles, OtherModesLeaveTheSystemUnchanged) {
  system_step(*system, 0.5, 1);  // forces and derivatives no longer 0
  Particle before[2] = {a(), b()};
  for (const int mode : {0, 3, -1}) {
    system_step(*system, 0.5, mode);
    EXPECT_TRUE(same(a(), before[0]) && same(b(), before[1])) << "mode " << mode;
  }
}

// Coinciding particles give the spring no direction: it adds nothing, gravity still pulls, and
// the state stays finite through many steps. A spring naming a missing particle is skipped.
TEST_F(TwoParticles, DegenerateSpringsLeaveTheStateFinite) {
  b().position = a().position;
  b().velocity = {};
  system_step(*system, 0.5, 1);
  expect_vec(a().force, 0, -0.04, 0);
  for (int n = 0; n < 50; ++n) system_step(*system, 0.2, 2);
  for (const Particle* p : {&a(), &b()}) {
    EXPECT_TRUE(finite(p->position) && finite(p->velocity) && finite(p->force));
  }

  b().position = {2, 0, 0};
  for (const Spring bad : {Spring{0, 2, 0.8, 0.04, 1.0}, Spring{-1, 1, 0.8, 0.04, 1.0}}) {
    *springs.springs[0] = bad;
    system_step(*system, 0.5, 1);
    expect_vec(a().force, 0, -0.04, 0);
  }
}

// The two half steps of the first stage each store a float: a particle of the strands at
// 200 s, where the double sums kept unrounded between them (as GCC 12's vectorizer once
// compiled it) end one ulp lower, 0x1.0b2418p-5, and the simulation drifts from the browser's.
TEST(ParticleSystems, EveryUpdateRoundsToFloat) {
  auto system = std::make_unique<ParticleSystem>();
  system_create_particles(*system, 1);
  GravityForce gravity;
  gravity.strength = 0x1.6bd0b8p+0;
  gravity.direction = {0, -1, 0};
  system_add_force(*system, &gravity);
  Particle& p = *system->particles[0];
  p.position = {0.5f, 0x1.6f4652p-3f, 0.5f};
  p.velocity = {0, -0x1.f75114p-7f, 0};
  system_step(*system, static_cast<double>(0.2f), 2);
  EXPECT_EQ(p.position.y, 0x1.0b241ap-5f);
  EXPECT_EQ(p.velocity.y, -0x1.2aeaa4p-1f);
}

TEST(ParticleSystems, CreationHoldsCountsToTheCapacity) {
  auto system = std::make_unique<ParticleSystem>();
  system_create_particles(*system, 3);
  EXPECT_EQ(system->particle_count, 3);
  EXPECT_EQ(system->particles[2]->mass, 1.0f);
  EXPECT_EQ(system->particles[2]->pinned, 0);
  system_create_particles(*system, -4);
  EXPECT_EQ(system->particle_count, 0);
  system_create_particles(*system, PARTICLE_CAPACITY + 1);
  EXPECT_EQ(system->particle_count, PARTICLE_CAPACITY);

  DragForce drag;
  for (int n = 0; n < FORCE_CAPACITY + 5; ++n) system_add_force(*system, &drag);
  EXPECT_EQ(system->force_count, FORCE_CAPACITY);

  auto springs = std::make_unique<SpringForce>();
  spring_force_create_springs(*springs, SPRING_CAPACITY + 1);
  EXPECT_EQ(springs->spring_count, SPRING_CAPACITY);
}

}  // namespace
