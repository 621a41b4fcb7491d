#include "effects/springs.h"

#include <algorithm>
#include <cmath>

namespace {

// GCC 12's vectorizer miscompiles two of these updates in a row on the same vector: it widens
// the double sum of the first, not the float stored back, into the second, so the positions
// skip a rounding (the browser build, compiled by clang, keeps it). Kept out of line, each
// update reads the floats as written.

// v += scale * d, formed in double and stored back as floats (the C rule for float += double).
[[gnu::noinline]] void add_scaled(Vec3& v, double scale, const Vec3& d) {
  v.x = static_cast<float>(v.x + scale * d.x);
  v.y = static_cast<float>(v.y + scale * d.y);
  v.z = static_cast<float>(v.z + scale * d.z);
}

// force += (fx, fy, fz), summed in double.
[[gnu::noinline]] void add_force(Particle& p, double fx, double fy, double fz) {
  p.force.x = static_cast<float>(p.force.x + fx);
  p.force.y = static_cast<float>(p.force.y + fy);
  p.force.z = static_cast<float>(p.force.z + fz);
}

void clear_forces(ParticleSystem& system) {
  for (int32_t n = 0; n < system.particle_count; ++n) system.particles[n]->force = Vec3{};
}

void apply_forces(const ParticleSystem& system, Particle* const* particles) {
  for (int32_t f = 0; f < system.force_count; ++f) system.forces[f]->apply(system, particles);
}

// Position derivative = velocity, velocity derivative = force / mass.
void derivative_pass(ParticleSystem& system) {
  for (int32_t n = 0; n < system.particle_count; ++n) {
    Particle& p = *system.particles[n];
    p.position_derivative = p.velocity;
    p.velocity_derivative = {p.force.x / p.mass, p.force.y / p.mass, p.force.z / p.mass};
  }
}

// The full Euler stage that ends both modes.
void euler_stage(ParticleSystem& system, double dt) {
  for (int32_t n = 0; n < system.particle_count; ++n) {
    Particle& p = *system.particles[n];
    add_scaled(p.position, dt, p.position_derivative);
    add_scaled(p.velocity, dt, p.velocity_derivative);
  }
}

}  // namespace

void GravityForce::apply(const ParticleSystem& system, Particle* const* particles) const {
  for (int32_t n = 0; n < system.particle_count; ++n) {
    Particle& p = *particles[n];
    if (p.pinned == 1) continue;
    add_scaled(p.force, p.mass * strength, direction);
  }
}

void DragForce::apply(const ParticleSystem& system, Particle* const* particles) const {
  for (int32_t n = 0; n < system.particle_count; ++n) {
    Particle& p = *particles[n];
    if (p.pinned == 1) continue;
    add_scaled(p.force, -coefficient, p.velocity);
  }
}

// Hooke's law along the spring plus a damping term that works per axis on the velocity
// difference, weighted by the square of that axis's direction component. Two coinciding
// particles give the spring no direction: it adds nothing rather than dividing by 0, and a
// spring naming a particle the system does not have is skipped.
void SpringForce::apply(const ParticleSystem& system, Particle* const* particles) const {
  for (int32_t s = 0; s < spring_count; ++s) {
    const Spring& spring = *springs[s];
    if (spring.i < 0 || spring.i >= system.particle_count || spring.j < 0 ||
        spring.j >= system.particle_count) {
      continue;
    }
    Particle& a = *particles[spring.i];
    Particle& b = *particles[spring.j];
    const float dx = a.position.x - b.position.x;
    const float dy = a.position.y - b.position.y;
    const float dz = a.position.z - b.position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(d > 0)) continue;
    const float ux = dx / d, uy = dy / d, uz = dz / d;
    const double e = (d - spring.rest_length) * spring.stiffness;
    const double fx = -ux * (e + ux * spring.damping * (a.velocity.x - b.velocity.x));
    const double fy = -uy * (e + uy * spring.damping * (a.velocity.y - b.velocity.y));
    const double fz = -uz * (e + uz * spring.damping * (a.velocity.z - b.velocity.z));
    if (a.pinned == 0) add_force(a, fx, fy, fz);
    if (b.pinned == 0) add_force(b, -fx, -fy, -fz);
  }
}

void system_create_particles(ParticleSystem& system, int n) {
  system.particle_count = std::clamp(n, 0, PARTICLE_CAPACITY);
  system.force_count = 0;
  for (int32_t k = 0; k < system.particle_count; ++k) system.particles[k] = new Particle;
}

void system_add_force(ParticleSystem& system, Force* force) {
  if (system.force_count < FORCE_CAPACITY) system.forces[system.force_count++] = force;
}

void spring_force_create_springs(SpringForce& springs, int n) {
  springs.spring_count = std::clamp(n, 0, SPRING_CAPACITY);
  for (int32_t k = 0; k < springs.spring_count; ++k) springs.springs[k] = new Spring;
}

// Mode 2's first stage moves each position by half a step of its velocity and then by half a
// step of its acceleration, leaving velocities alone; the second force pass is added onto the
// first without clearing, so the final stage runs on the sum of both stages' forces.
void system_step(ParticleSystem& system, double dt, int mode) {
  if (mode != 1 && mode != 2) return;
  clear_forces(system);
  apply_forces(system, system.particles);
  derivative_pass(system);
  if (mode == 2) {
    for (int32_t n = 0; n < system.particle_count; ++n) {
      Particle& p = *system.particles[n];
      system.stage_particles[n] = &p;
      add_scaled(p.position, dt * 0.5, p.position_derivative);
      add_scaled(p.position, dt * 0.5, p.velocity_derivative);
    }
    apply_forces(system, system.stage_particles);
    derivative_pass(system);
  }
  euler_stage(system, dt);
}
