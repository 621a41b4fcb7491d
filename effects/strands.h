// The hanging strands: 161 chains of seven particles and six springs, roots pinned to rings
// around 24 wandering points, drawn as anti-aliased lines.
#pragma once

#include <cstdint>

#include "effects/springs.h"
#include "effects/wanderer.h"

inline constexpr int STRAND_COUNT = 161;
inline constexpr int STRAND_PARTICLES = 7;
inline constexpr int WANDERER_COUNT = 24;
inline constexpr int STRANDS_PER_GROUP = 7;  // the strands around one wanderer
inline constexpr int STRAND_GROUPS = STRAND_COUNT / STRANDS_PER_GROUP;

extern ParticleSystem strands[STRAND_COUNT];
extern Wanderer wanderers[WANDERER_COUNT];

// A particle's place on the screen: the x axis is the depth axis of this view, the eye 45
// units out along it, and the frame's middle is (256, 144).
struct StrandPoint {
  float sx, sy;
};
StrandPoint strand_project(const Vec3& p);

// True when the truncated point lies strictly inside the frame, 0 < trunc(sx) < 512 and
// 0 < trunc(sy) < 288; a spring is drawn only when both its ends are.
bool strand_point_drawn(StrandPoint p);

// Start-up, once: the shared gravity, drag and spring forces, the 161 chains, then srand15(seed)
// (the show passes the calendar time), the 24 wanderers each set and advanced by 1.0, the six
// springs and the chains' resting pose, with their trace lines on standard output.
void strands_setup(uint32_t seed);

// One frame of the strands scene onto a viewport-sized frame (the scene fills it white first):
// every chain stepped by 0.2, then six passes, one per spring, each advancing `phase` by 0.005,
// placing every root on its ring and drawing that spring of every chain whose ends project
// inside the frame; then every wanderer moves by 0.03.
void strands_frame(uint32_t* pixels, float& phase);
