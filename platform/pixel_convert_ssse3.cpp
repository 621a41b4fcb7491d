// SSSE3 versions of the two 24-bit converters, chosen at run time where the processor has
// SSSE3: one byte shuffle packs four pixels, where SSE2 needs a mask-and-shift sequence (and a
// red-blue exchange before it for the swapped order).
#include <tmmintrin.h>

#include "platform/pixel_convert.h"

#define TOLVEK_SSSE3 __attribute__((target("ssse3")))

namespace {

// Four pixels per step into 12 bytes through `pick`; each 16-byte store also writes 4 bytes that
// the next store overwrites, so the step runs only while four more pixels follow it. The 4 to 7
// pixels left go through the scalar reference.
TOLVEK_SSSE3 inline void pack24_rows(const uint32_t* src, uint8_t* dst, int count, __m128i pick,
                                     PixelConverter tail) {
  int i = 0;
  for (; count - i >= 8; i += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 3), _mm_shuffle_epi8(pixels, pick));
  }
  tail(src + i, dst + i * 3, count - i);
}

}  // namespace

// Bytes B, G, R of each pixel, in memory order.
TOLVEK_SSSE3 void convert_pack24_ssse3(const uint32_t* src, uint8_t* dst, int count) {
  const __m128i pick = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  pack24_rows(src, dst, count, pick, convert_pack24_scalar);
}

// Bytes R, G, B of each pixel.
TOLVEK_SSSE3 void convert_pack24_swapped_ssse3(const uint32_t* src, uint8_t* dst, int count) {
  const __m128i pick = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  pack24_rows(src, dst, count, pick, convert_pack24_swapped_scalar);
}
