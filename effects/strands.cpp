#include "effects/strands.h"

#include <cmath>
#include <cstdio>

#include "core/rand15.h"
#include "effects/aa_line.h"
#include "image/gtex.h"

ParticleSystem strands[STRAND_COUNT];
Wanderer wanderers[WANDERER_COUNT];

namespace {

GravityForce strand_gravity;
DragForce strand_drag;
SpringForce strand_springs;

// 2 pi / 7: the angle between neighbouring strands on a ring.
constexpr float STRAND_SPACING = 0.8975979f;
constexpr float LINK_RISE = 0.18333334f;  // the start-up height step along a chain

constexpr int32_t STRAND_COLOUR[3] = {74, 75, 65};

// Both step sizes are 32-bit float constants widened to double.
constexpr double STRAND_STEP = static_cast<double>(0.2f);
constexpr double WANDERER_STEP = static_cast<double>(0.03f);

}  // namespace

StrandPoint strand_project(const Vec3& p) {
  const float d = p.x - 45;
  constexpr float half_width = FRAME_WIDTH / 2, half_height = FRAME_HEIGHT / 2;
  return {half_width + half_width * p.x / d, half_height + half_height * p.y / d};
}

// Tested on the floats, so that a non-finite projection fails too.
bool strand_point_drawn(StrandPoint p) {
  return p.sx >= 1.0f && p.sx < FRAME_WIDTH && p.sy >= 1.0f && p.sy < FRAME_HEIGHT;
}

void strands_setup(uint32_t seed) {
  strand_gravity.strength = 0.04;
  strand_gravity.direction = {0, -1, 0};
  strand_drag.coefficient = 0;

  for (ParticleSystem& strand : strands) {
    system_create_particles(strand, STRAND_PARTICLES);
    system_add_force(strand, &strand_gravity);
    system_add_force(strand, &strand_drag);
    system_add_force(strand, &strand_springs);
  }

  srand15(seed);
  for (Wanderer& w : wanderers) {
    wanderer_init(w);
    wanderer_update(w, 1.0);
  }

  spring_force_create_springs(strand_springs, STRAND_PARTICLES - 1);
  for (int32_t i = 0; i < strand_springs.spring_count; ++i) {
    *strand_springs.springs[i] = {i, i + 1, static_cast<double>(0.8f), static_cast<double>(0.04f),
                                  1.0};
    std::printf("{%i, %i}\n", i, i + 1);
  }
  std::printf("spacing: %f\n", static_cast<double>(STRAND_SPACING));

  // Each group rings its strands round the y axis; a chain rises from its pinned root, and
  // its last particle stays at the origin. The trace shows each particle with the height of
  // the next one.
  for (int g = 0; g < STRAND_GROUPS; ++g) {
    float angle = 0;
    for (int j = 0; j < STRANDS_PER_GROUP; ++j) {
      angle += STRAND_SPACING;
      const double sin_a = std::sin(static_cast<double>(angle));
      const double cos_a = std::cos(static_cast<double>(angle));
      ParticleSystem& strand = strands[g * STRANDS_PER_GROUP + j];
      float y = 0;
      for (int k = 0; k < STRAND_PARTICLES - 1; ++k) {
        strand.particles[k]->position = {static_cast<float>(sin_a), y, static_cast<float>(cos_a)};
        y += LINK_RISE;
        std::printf("{%f, %f, %f}\n", sin_a, static_cast<double>(y), cos_a);
      }
      strand.particles[0]->pinned = 1;
      std::printf("\n\n");
    }
  }
}

void strands_frame(uint32_t* pixels, float& phase) {
  for (ParticleSystem& strand : strands) system_step(strand, STRAND_STEP, 2);

  AaLine line{0, 0, 0, 0, STRAND_COLOUR, pixels};
  for (int k = 1; k < STRAND_PARTICLES; ++k) {
    phase += 0.005f;
    // The ring offsets depend only on the strand's place in its group, so each pass takes
    // its sines and cosines once for all 23 groups.
    double ring_x[STRANDS_PER_GROUP], ring_y[STRANDS_PER_GROUP], ring_z[STRANDS_PER_GROUP];
    for (int j = 0; j < STRANDS_PER_GROUP; ++j) {
      const float angle = static_cast<float>(j + 1) * STRAND_SPACING;
      const auto turned = static_cast<double>(angle + phase);
      ring_x[j] = std::cos(turned);
      ring_y[j] = std::sin(turned);
      ring_z[j] = std::sin(static_cast<double>(angle));
    }
    for (int g = 0; g < STRAND_GROUPS; ++g) {
      const double* w = wanderers[g].position;
      for (int j = 0; j < STRANDS_PER_GROUP; ++j) {
        const ParticleSystem& strand = strands[g * STRANDS_PER_GROUP + j];
        strand.particles[0]->position = {static_cast<float>(ring_x[j] + 40 * w[0] - 2),
                                         static_cast<float>(ring_y[j] + 40 * w[1] - 2),
                                         static_cast<float>(40 * w[2] - ring_z[j])};
        const StrandPoint a = strand_project(strand.particles[k - 1]->position);
        const StrandPoint b = strand_project(strand.particles[k]->position);
        if (!strand_point_drawn(a) || !strand_point_drawn(b)) continue;
        line.x0 = a.sx;
        line.y0 = a.sy;
        line.x1 = b.sx;
        line.y1 = b.sy;
        draw_line_aa(line);
      }
    }
  }

  for (Wanderer& w : wanderers) wanderer_update(w, WANDERER_STEP);
}
