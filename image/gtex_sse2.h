// Unaligned four-pixel loads and stores shared by the SSE2 image kernels.
#pragma once

#include <emmintrin.h>

#include <cstdint>

inline __m128i gtex_load4(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void gtex_store4(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
