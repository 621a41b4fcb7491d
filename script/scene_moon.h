// Timing of block 3 (33-65 s): beat-timed jitter kicks, the captions and the torus's rises.
#pragma once

#include <span>

// Beat times of the jitter kicks: table A over the moon part, table B over the grid part.
std::span<const float> glitch_times_a();
std::span<const float> glitch_times_b();
// Eleven times; caption k (0..9) holds from entry k to entry k + 1.
std::span<const float> caption_times();

// The kick holding at t: 25 pixels at its beat, dying away linearly over a quarter second;
// -1 when no kick holds. Kicks never overlap.
int glitch_kick(float t);

// The caption shown at t (0..9, the picture text01..text10), or -1: none between 54.5 and
// 57.41 s, nor outside the caption times.
int moon_caption(float t);

// The torus's vertical centre: two quick rises of 50 rows that snap back to 144.
int torus_centre_y(float t);
