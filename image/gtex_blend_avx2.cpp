// AVX2 versions of the crossfade and alpha-fade kernels: the SSE2 lane trick eight pixels wide,
// chosen at run time where the processor has AVX2. Results match the scalar references bit for
// bit; the last n mod 8 pixels go through the SSE2 kernels.
#include <immintrin.h>

#include "image/gtex_blend.h"

#define TOLVEK_AVX2 __attribute__((target("avx2")))

namespace {

TOLVEK_AVX2 inline __m256i load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TOLVEK_AVX2 inline void store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// floor((c1 * w1 + c2 * w2) / 256) per channel, red and blue in the 16-bit lanes of
// (word & 0x00FF00FF), green and alpha in those of (word >> 8); alpha's lane is dropped.
TOLVEK_AVX2 inline __m256i blend8(__m256i c1, __m256i w1, __m256i c2, __m256i w2) {
  const __m256i red_blue_mask = _mm256_set1_epi32(0x00FF00FF);
  const __m256i red_blue = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(c1, red_blue_mask), w1),
                       _mm256_mullo_epi16(_mm256_and_si256(c2, red_blue_mask), w2)),
      8);
  const __m256i green = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(c1, 8), w1),
                                         _mm256_mullo_epi16(_mm256_srli_epi16(c2, 8), w2));
  return _mm256_or_si256(red_blue, _mm256_and_si256(green, _mm256_set1_epi32(0x0000FF00)));
}

// Each pixel's alpha byte spread over both 16-bit lanes of its word, in one byte shuffle
// (0x80 selects zero).
TOLVEK_AVX2 inline __m256i spread_alpha(__m256i s) {
  const __m256i pick =
      _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128,
                       3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128);
  return _mm256_shuffle_epi8(s, pick);
}

template <bool FULL_LEVEL>
TOLVEK_AVX2 void alpha_fade_body(uint32_t* dst, const uint32_t* src, int n, int level) {
  const __m256i hidden = _mm256_set1_epi16(static_cast<int16_t>(255 - level));
  const __m256i full = _mm256_set1_epi16(255);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i s = load8(src + i);
    const __m256i alpha = spread_alpha(s);
    const __m256i ws = FULL_LEVEL ? alpha : _mm256_subs_epu16(alpha, hidden);
    store8(dst + i, blend8(s, ws, load8(dst + i), _mm256_sub_epi16(full, ws)));
  }
  gtex_alpha_fade_sse2(dst + i, src + i, n - i, level);
}

}  // namespace

TOLVEK_AVX2 void gtex_crossfade_avx2(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n,
                                     int weight) {
  const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(weight));
  const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(255 - weight));
  int i = 0;
  for (; i + 8 <= n; i += 8) store8(dst + i, blend8(load8(a + i), wa, load8(b + i), wb));
  gtex_crossfade_sse2(dst + i, a + i, b + i, n - i, weight);
}

TOLVEK_AVX2 void gtex_alpha_fade_avx2(uint32_t* dst, const uint32_t* src, int n, int level) {
  if (level == 255) {
    alpha_fade_body<true>(dst, src, n, level);
  } else {
    alpha_fade_body<false>(dst, src, n, level);
  }
}
