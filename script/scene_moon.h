// Timing of block 3 (33-65 s): beat-timed jitter kicks, the captions and the torus's rises.
#pragma once

#include <span>

// Beat times of the jitter kicks (seconds): table A over the moon part, table B over the grid
// part. The soundtrack's kicks are written on these times too, so the table lives here once;
// the scene compares them in float.
inline constexpr double GLITCH_BEATS_A[] = {33.817, 34.891, 35.907, 36.867, 37.873, 38.873,
                                            39.889, 40.902, 41.899, 42.872, 43.872, 44.888};
inline constexpr double GLITCH_BEATS_B[] = {49.887, 50.911, 51.869, 52.869, 53.869, 54.869, 55.869,
                                            56.852, 57.895, 58.906, 59.906, 60.851, 61.905, 62.894};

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
