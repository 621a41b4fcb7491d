#include "script/timeline.h"

#include "platform/demo_clock.h"
#include "script/scenes.h"

namespace {

// clang-format off
constexpr TimelineBlock TIMELINE[] = {
    // #   start     end      what                               scene
    { 1,    0.0,    18.0,    "title plate",                     scene_title},
    { 2,   18.0,    33.0,    "emergency, swirled panel, bars",  scene_emergency},
    { 3,   33.0,    65.0,    "moon and torus, grids, captions", scene_moon},
};
// clang-format on

}  // namespace

std::span<const TimelineBlock> timeline_blocks() { return TIMELINE; }

void scene_step() {
  const float t = demo_clock.time;
  for (const TimelineBlock& block : TIMELINE) {
    if (block_holds(block, t)) block.draw(t);
  }
}
