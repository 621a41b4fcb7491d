// Exact integer division by small positive divisors through a multiply, for the per-row and
// per-edge steps of the fillers: an 8 x 8 grid cell costs some 40 divisions for 64 pixels,
// and a hardware divide takes tens of cycles where a 64 x 64 -> 128-bit multiply takes three.
#pragma once

#include <array>
#include <cstdint>

#include "core/cpu_features.h"

// Divisors 2 .. FAST_DIVISOR_LIMIT use the table; others divide in hardware.
inline constexpr int32_t FAST_DIVISOR_LIMIT = 1024;

// ceil(2^64 / d): for every 32-bit n, n / d == (n * c) >> 64 (Lemire, Kaser and Kurz, "Faster
// remainder by direct computation", 2019).
inline constexpr std::array<uint64_t, FAST_DIVISOR_LIMIT + 1> FAST_DIVIDE_RECIPROCALS = [] {
  std::array<uint64_t, FAST_DIVISOR_LIMIT + 1> table{};
  for (int32_t d = 2; d <= FAST_DIVISOR_LIMIT; ++d) table[d] = UINT64_MAX / d + 1;
  return table;
}();

// (c * m) >> 64 from the two 32-bit halves of c, for machines without a 64 x 64 -> 128-bit
// multiply (WebAssembly, where a library call stands in for it). c >> 32 <= 2^31 for every
// table entry, so the sum of the partial products stays below 2^64.
inline uint32_t multiply_high_halves(uint64_t c, uint32_t m) {
  return static_cast<uint32_t>(((c >> 32) * m + (((c & 0xFFFFFFFFu) * m) >> 32)) >> 32);
}

inline uint32_t multiply_high(uint64_t c, uint32_t m) {
#ifdef TOLVEK_X86
  return static_cast<uint32_t>((static_cast<unsigned __int128>(c) * m) >> 64);
#else
  return multiply_high_halves(c, m);
#endif
}

// n / d truncated toward zero, as the C division does, for d >= 1.
inline int32_t divide_truncating(int32_t n, int32_t d) {
  if (d == 1) return n;
  if (d > FAST_DIVISOR_LIMIT) return n / d;
  const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t quotient = multiply_high(FAST_DIVIDE_RECIPROCALS[d], magnitude);
  return static_cast<int32_t>(n < 0 ? 0u - quotient : quotient);
}
