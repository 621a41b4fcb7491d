// 16.16 fixed point, as the rasterizers, the grid renderers and the radial zoom use it.
#pragma once

#include <cstdint>

using fixed16 = int32_t;

inline constexpr fixed16 FIXED16_ONE = 1 << 16;

// a * b / 65536 with a 64-bit product, rounded to nearest with halves away from zero:
// the rounding of the Windows multiply-divide the show's arithmetic was defined with.
inline int32_t mul16(int32_t a, int32_t b) {
  const int64_t product = static_cast<int64_t>(a) * b;
  const int64_t half = 1 << 15;
  const int64_t magnitude = ((product < 0 ? -product : product) + half) >> 16;
  return static_cast<int32_t>(product < 0 ? -magnitude : magnitude);
}
