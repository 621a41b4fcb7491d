// The timeline: the blocks of the show in the order they are tested every frame, each with
// its half-open interval of demo time and the scene that draws it. Several blocks can hold at
// one time; later ones draw over earlier ones.
#pragma once

#include <span>

struct TimelineBlock {
  int number;
  double start;  // seconds, the block holds for start <= t < end
  double end;
  const char* name;
  void (*draw)(float t);
};

// In testing order.
std::span<const TimelineBlock> timeline_blocks();

// start <= t < end, with the 32-bit demo time widened to double for the comparison.
inline bool block_holds(const TimelineBlock& block, float t) {
  const double time = t;
  return time >= block.start && time < block.end;
}

// One frame of the show: every block whose interval holds the demo time of the clock draws
// into back_image, in table order.
void scene_step();
