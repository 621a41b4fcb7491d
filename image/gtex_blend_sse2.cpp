// SSE2 versions of the blend kernels: four pixels per step in 16-bit lanes, the scalar kernel
// for the last n mod 4. Results match the scalar references bit for bit.
#include <emmintrin.h>

#include "image/gtex_sse2.h"
#include "image/gtex_blend.h"

namespace {

// floor((c1 * w1 + c2 * w2) / 256) for the 16 bytes of four pixels, alpha forced to 0. The
// weights hold one value per 16-bit lane, pixels 0-1 in *_lo and 2-3 in *_hi; since w1 + w2 <=
// 255 the sum stays within 65025 and fits an unsigned 16-bit lane.
inline __m128i blend4(__m128i c1, __m128i w1_lo, __m128i w1_hi, __m128i c2, __m128i w2_lo,
                      __m128i w2_hi) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(c1, zero), w1_lo),
                    _mm_mullo_epi16(_mm_unpacklo_epi8(c2, zero), w2_lo)),
      8);
  const __m128i hi = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(c1, zero), w1_hi),
                    _mm_mullo_epi16(_mm_unpackhi_epi8(c2, zero), w2_hi)),
      8);
  return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// One fade-negative channel per 16-bit lane. Signed lanes hold level - src and dst - level
// (each within -510..510 for levels in -255..510) without wrapping.
inline __m128i fade_negative_lanes(__m128i s, __m128i d, __m128i level) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sum = _mm_add_epi16(_mm_max_epi16(_mm_sub_epi16(level, s), zero),
                                    _mm_max_epi16(_mm_sub_epi16(d, level), zero));
  return _mm_min_epi16(sum, _mm_set1_epi16(255));
}

}  // namespace

void gtex_crossfade_sse2(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int weight) {
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(weight));
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(255 - weight));
  int i = 0;
  for (; i + 4 <= n; i += 4) gtex_store4(dst + i, blend4(gtex_load4(a + i), wa, wa, gtex_load4(b + i), wb, wb));
  gtex_crossfade_scalar(dst + i, a + i, b + i, n - i, weight);
}

// The source weight max(0, alpha + level - 255) is worked out per pixel in the low word of its
// 32-bit lane, copied to the high word, then spread over the pixel's four byte lanes.
void gtex_alpha_fade_sse2(uint32_t* dst, const uint32_t* src, int n, int level) {
  const __m128i lowered = _mm_set1_epi32(level);
  const __m128i full = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = gtex_load4(src + i);
    const __m128i alpha = _mm_srli_epi32(s, 24);
    __m128i ws = _mm_subs_epu16(_mm_add_epi16(alpha, lowered), full);
    ws = _mm_or_si128(ws, _mm_slli_epi32(ws, 16));
    const __m128i wd = _mm_sub_epi16(full, ws);
    gtex_store4(dst + i, blend4(s, _mm_unpacklo_epi32(ws, ws), _mm_unpackhi_epi32(ws, ws), gtex_load4(dst + i),
                           _mm_unpacklo_epi32(wd, wd), _mm_unpackhi_epi32(wd, wd)));
  }
  gtex_alpha_fade_scalar(dst + i, src + i, n - i, level);
}

void gtex_fade_negative_sse2(uint32_t* dst, const uint32_t* src, int n, int level) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lv = _mm_set1_epi16(static_cast<int16_t>(level));
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = gtex_load4(src + i);
    const __m128i d = gtex_load4(dst + i);
    const __m128i lo =
        fade_negative_lanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), lv);
    const __m128i hi =
        fade_negative_lanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), lv);
    const __m128i colour = _mm_andnot_si128(alpha_mask, _mm_packus_epi16(lo, hi));
    gtex_store4(dst + i, _mm_or_si128(colour, _mm_and_si128(d, alpha_mask)));
  }
  gtex_fade_negative_scalar(dst + i, src + i, n - i, level);
}

void gtex_average_sse2(uint32_t* dst, const uint32_t* src, int n) {
  const __m128i mask = _mm_set1_epi32(0x00FEFEFE);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sum = _mm_add_epi32(_mm_and_si128(gtex_load4(dst + i), mask), _mm_and_si128(gtex_load4(src + i), mask));
    gtex_store4(dst + i, _mm_srli_epi32(sum, 1));
  }
  gtex_average_scalar(dst + i, src + i, n - i);
}
