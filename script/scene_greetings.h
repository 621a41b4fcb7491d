// Timing of block 5 (81-113 s): the greetings strip and the grain flashes.
#pragma once

#include <array>

// One placement of a greetings picture on the strip's texture, at row 108.
struct GreetingsBlit {
  int picture;  // 0..10: greets01..greets11
  int x;
};

// Ten steps of two placements each, as drawn: picture n + 1 at p + 256 n, then picture n + 2
// at p + 256 n + 256, where p = 256 - (t - 81) * 100 runs left at 100 pixels a second.
// Pictures 2 to 10 are placed twice at the same spot.
inline constexpr int GREETINGS_BLITS = 20;
std::array<GreetingsBlit, GREETINGS_BLITS> greetings_strip(float t);

// Dark grain in the last 0.3 s of every 4 s, bright grain in the last 0.17 s of every 7 s.
bool dark_grain_holds(float t);
bool bright_grain_holds(float t);
