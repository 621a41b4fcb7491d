/*
 * Draws the show from a constant table of blocks: each frame, every block whose half-open interval
 * holds the demo clock's time draws. Drawing follows table order, not start time, so a later row
 * draws over an earlier one that overlaps it: at t = 80, blocks 4 and 6 both hold, and 6 draws
 * over 4.
 */
#include "script/timeline.h"

#include "core/demo_clock.h"
#include "script/scenes.h"

namespace {

// clang-format off
constexpr TimelineBlock TIMELINE[] = {
    // #   start     end      what                               scene
    { 1,    0.0,    18.0,    "title plate",                     scene_title},
    { 2,   18.0,    33.0,    "emergency, swirled panel, bars",  scene_emergency},
    { 3,   33.0,    65.0,    "moon and torus, grids, captions", scene_moon},
    { 4,   65.0,    81.0,    "forest clip, credits, light",     scene_forest},
    { 5,   81.0,   113.0,    "greetings, lenses, grain",        scene_greetings},
    { 6,   79.0,    81.0,    "forest clip into noise",          scene_forest_noise},
    { 7,  113.0,   129.0,    "desk, strips, morphing drawing",  scene_desk},
    { 8,  113.0,   129.0,    "captions over the desk",          scene_alien_captions},
    { 9,  127.555, 129.318,  "flashes",                         scene_flashes},
    {10,  129.2,   145.0,    "tunnel",                          scene_tunnel},
    {11,  140.0,   145.0,    "energy texture over the tunnel",  scene_energy},
    {12,  144.0,   145.0,    "fade to black",                   scene_energy_fade},
    {13,  145.0,   159.2,    "sphere with its glow, captions",  scene_sphere},
    {14,  159.2,   161.0,    "flicker: peace, negative",        scene_flicker},
    {15,  161.0,   177.0,    "lit metaballs",                   scene_metaballs},
    {16,  170.4,   171.0,    "blur burst",                      scene_blur_burst},
    {17,  177.0,   197.0,    "rotozoom and strips",             scene_rotozoom},
    {18,  187.0,   200.0,    "energy layer",                    scene_energy_layer},
    {19,  200.0,   222.0,    "strands, captions",               scene_strands},
    {20,  216.0,   243.0,    "dissolve to ansi, rays",          scene_ansi},
    {21,  228.0,   243.0,    "dissolve to ansi2, held",         scene_ansi2},
};
// clang-format on

}  // namespace

// Views the same static table, so the span stays valid and tests see the rows in drawing order.
std::span<const TimelineBlock> timeline_blocks() { return TIMELINE; }

void scene_step() {
  // Read once, so every block of the frame draws at the same time.
  const float t = demo_clock.time;
  for (const TimelineBlock& block : TIMELINE) {
    // At t = 144.5, blocks 10, 11 and 12 hold and draw in that order, the fade last; at t = 145,
    // none of them holds, as each interval ends before 145.
    if (block_holds(block, t)) block.draw(t);
  }
}
