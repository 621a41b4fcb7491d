// SSE2 versions of the blend kernels: four pixels per step in 16-bit lanes, the scalar kernel
// for the last n mod 4 (loads and stores are unaligned, so there is no head). Results match
// the scalar references bit for bit.
#include <emmintrin.h>

#include "image/gtex_blend.h"
#include "image/gtex_sse2.h"

namespace {

// The scalar lane trick four pixels wide: (word & 0x00FF00FF) holds blue and red in 16-bit
// lanes, (word >> 8 per 16-bit lane) holds green and alpha, so nothing is unpacked. Each lane
// gets floor((c1 * w1 + c2 * w2) / 256); w1 and w2 hold the pixel's weight in both lanes of its
// 32-bit word, and with w1 + w2 <= 255 a sum stays within 65025, inside an unsigned 16-bit lane.
// Green's quotient is the high byte of its lane, already in place; alpha's lane is dropped.
inline __m128i blend4(__m128i c1, __m128i w1, __m128i c2, __m128i w2) {
  const __m128i red_blue_mask = _mm_set1_epi32(0x00FF00FF);
  const __m128i red_blue =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(c1, red_blue_mask), w1),
                                   _mm_mullo_epi16(_mm_and_si128(c2, red_blue_mask), w2)),
                     8);
  const __m128i green = _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(c1, 8), w1),
                                      _mm_mullo_epi16(_mm_srli_epi16(c2, 8), w2));
  return _mm_or_si128(red_blue, _mm_and_si128(green, _mm_set1_epi32(0x0000FF00)));
}

// One fade-negative channel per 16-bit lane. Signed lanes hold level - src and dst - level
// (each within -510..510 for levels in -255..510) without wrapping.
inline __m128i fade_negative_lanes(__m128i s, __m128i d, __m128i level) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i sum = _mm_add_epi16(_mm_max_epi16(_mm_sub_epi16(level, s), zero),
                                    _mm_max_epi16(_mm_sub_epi16(d, level), zero));
  return _mm_min_epi16(sum, _mm_set1_epi16(255));
}

// The source weight of four pixels, max(0, alpha + level - 255), in both 16-bit lanes of each
// pixel's word: the alpha lane of (word >> 8) is copied over its green lane, then lowered by
// 255 - level with unsigned saturation. At full level the lowering is skipped: one operation
// in sixteen, which the plain alpha blend (every text plate) gains about 8% from.
template <bool FULL_LEVEL>
inline __m128i source_weight(__m128i s, __m128i hidden) {
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(s, 8), 0xF5), 0xF5);
  return FULL_LEVEL ? alpha : _mm_subs_epu16(alpha, hidden);
}

template <bool FULL_LEVEL>
void alpha_fade_body(uint32_t* dst, const uint32_t* src, int n, int level) {
  const __m128i hidden = _mm_set1_epi16(static_cast<int16_t>(255 - level));
  const __m128i full = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = gtex_load4(src + i);
    const __m128i ws = source_weight<FULL_LEVEL>(s, hidden);
    gtex_store4(dst + i, blend4(s, ws, gtex_load4(dst + i), _mm_sub_epi16(full, ws)));
  }
  gtex_alpha_fade_scalar(dst + i, src + i, n - i, level);
}

}  // namespace

void gtex_crossfade_sse2(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int weight) {
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(weight));
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(255 - weight));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    gtex_store4(dst + i, blend4(gtex_load4(a + i), wa, gtex_load4(b + i), wb));
  }
  gtex_crossfade_scalar(dst + i, a + i, b + i, n - i, weight);
}

void gtex_alpha_fade_sse2(uint32_t* dst, const uint32_t* src, int n, int level) {
  if (level == 255) {
    alpha_fade_body<true>(dst, src, n, level);
  } else {
    alpha_fade_body<false>(dst, src, n, level);
  }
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
    const __m128i sum = _mm_add_epi32(_mm_and_si128(gtex_load4(dst + i), mask),
                                      _mm_and_si128(gtex_load4(src + i), mask));
    gtex_store4(dst + i, _mm_srli_epi32(sum, 1));
  }
  gtex_average_scalar(dst + i, src + i, n - i);
}
