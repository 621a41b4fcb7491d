// Mass-spring bodies: particles, the forces acting on them and the step that moves them.
//
// Particles hold floats; the force constants are doubles. A pinned particle receives no force,
// so it stays where its owner puts it and only drives the springs attached to it.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"

inline constexpr int PARTICLE_CAPACITY = 1024;
inline constexpr int FORCE_CAPACITY = 1024;
inline constexpr int SPRING_CAPACITY = 1024;

// One heap record per particle, created once and never freed.
struct Particle {
  uint8_t pinned = 0;  // 1: gravity and drag skip it; springs act on it only while it is 0
  float mass = 1.0f;
  Vec3 position;
  Vec3 velocity;
  Vec3 force;                // accumulator, cleared at each step
  Vec3 position_derivative;  // the derivative pass's copy of velocity
  Vec3 velocity_derivative;  // the derivative pass's force / mass
};

class Force;

// One body: its particles, the second pointer array of the two-stage step and its forces,
// which it shares with other bodies and does not own.
struct ParticleSystem {
  Particle* particles[PARTICLE_CAPACITY] = {};
  Particle* stage_particles[PARTICLE_CAPACITY] = {};
  Force* forces[FORCE_CAPACITY] = {};
  int32_t particle_count = 0;
  int32_t force_count = 0;
};

// Adds itself into the force accumulators of particles[0 .. system.particle_count - 1].
class Force {
 public:
  virtual ~Force() = default;
  virtual void apply(const ParticleSystem& system, Particle* const* particles) const = 0;
};

// force += mass * strength * direction on every particle not pinned.
class GravityForce : public Force {
 public:
  double strength = 0;
  Vec3 direction;
  void apply(const ParticleSystem& system, Particle* const* particles) const override;
};

// force -= velocity * coefficient on every particle not pinned.
class DragForce : public Force {
 public:
  double coefficient = 0;
  void apply(const ParticleSystem& system, Particle* const* particles) const override;
};

// A damped spring between particles i and j of a system.
struct Spring {
  int32_t i = 0;
  int32_t j = 0;
  double stiffness = 0;
  double damping = 0;
  double rest_length = 0;
};

class SpringForce : public Force {
 public:
  Spring* springs[SPRING_CAPACITY] = {};
  int32_t spring_count = 0;
  void apply(const ParticleSystem& system, Particle* const* particles) const override;
};

// Sets the system's particle count to n (held to 0..PARTICLE_CAPACITY) and its force count
// to 0, and allocates n particles of mass 1 with every other field 0.
void system_create_particles(ParticleSystem& system, int n);

// Appends a force to the system; a system already holding FORCE_CAPACITY forces keeps its list.
void system_add_force(ParticleSystem& system, Force* force);

// Sets the spring count to n (held to 0..SPRING_CAPACITY) and allocates n springs for the
// caller to fill.
void spring_force_create_springs(SpringForce& springs, int n);

// Advances the system by dt. Mode 1: one Euler stage. Mode 2: a half stage that moves the
// positions only, a second force pass added onto the first, then a full stage. Other modes
// do nothing.
void system_step(ParticleSystem& system, double dt, int mode);
