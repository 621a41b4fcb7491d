// SSE2 row converters: a wide body of 4 or 8 pixels per step, then the scalar reference for
// the pixels left over, so every count >= 0 works and nothing is written past the row's end.
#include <emmintrin.h>

#include "platform/pixel_convert.h"

namespace {

inline __m128i load4(const uint32_t* src) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
}

inline void store16_bytes(uint8_t* dst, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
}

// Exchanges red and blue in each 32-bit lane by swapping the lane's 16-bit words, with green
// OR-ed back and the top byte cleared.
inline __m128i swap_red_blue(__m128i v) {
  const __m128i red_blue = _mm_and_si128(v, _mm_set1_epi32(0x00FF00FF));
  const __m128i blue_red = _mm_shufflehi_epi16(_mm_shufflelo_epi16(red_blue, 0xB1), 0xB1);
  return _mm_or_si128(blue_red, _mm_and_si128(v, _mm_set1_epi32(0x0000FF00)));
}

// Stores the two 64-bit lanes at dst and dst + 6, each through an unaligned integer store (a
// store of the upper lane as a double would be a misaligned double in the language's terms).
inline void store_pairs(__m128i pairs, uint8_t* dst) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), pairs);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 6), _mm_unpackhi_epi64(pairs, pairs));
}

// Packs four pixels B,G,R to 12 bytes and stores them as two 8-byte halves, each pair's 6 bytes
// followed by 2 bytes that the next store overwrites. The caller leaves at least one pixel after
// these four, so those bytes never land past the row's end.
inline void pack24_four(__m128i v, uint8_t* dst) {
  // Per 64-bit lane: pixel 0's three bytes stay, pixel 1's three move down to bytes 3..5.
  const __m128i low = _mm_and_si128(v, _mm_set1_epi64x(0x0000000000FFFFFF));
  const __m128i high = _mm_and_si128(_mm_srli_epi64(v, 8), _mm_set1_epi64x(0x0000FFFFFF000000));
  store_pairs(_mm_or_si128(low, high), dst);
}

// Packs four pixels R,G,B. After the swap every top byte is 0, so pixel 0 of each 64-bit lane is
// kept by one mask and pixel 1 moves down to bytes 3..5 with two shifts. Stores as pack24_four.
inline void pack24_swapped_four(__m128i v, uint8_t* dst) {
  const __m128i swapped = swap_red_blue(v);
  const __m128i low = _mm_and_si128(swapped, _mm_set1_epi64x(0x00000000FFFFFFFF));
  store_pairs(_mm_or_si128(low, _mm_slli_epi64(_mm_srli_epi64(swapped, 32), 24)), dst);
}

// Shared body of the two 24-bit converters: eight pixels per step, then one step of four, each
// only while a pixel remains after it for the overlapping stores, then the scalar tail.
template <void (*Four)(__m128i, uint8_t*)>
inline void pack24_rows(const uint32_t* src, uint8_t* dst, int count, PixelConverter tail) {
  int i = 0;
  for (; count - i > 8; i += 8) {
    Four(load4(src + i), dst + i * 3);
    Four(load4(src + i + 4), dst + i * 3 + 12);
  }
  if (count - i > 4) {
    Four(load4(src + i), dst + i * 3);
    i += 4;
  }
  tail(src + i, dst + i * 3, count - i);
}

// Four pixels to four 16-bit values, each in the low half of a sign-extended 32-bit lane.
// Red and blue, masked to their top five bits (x 8), are scaled into place by one multiply-add
// of the word pair (blue factor, red factor); green's top bits are OR-ed in where they already
// sit. The lane then holds the 16-bit value shifted left by `Shift`: moving it to the top half
// and back with an arithmetic shift leaves exactly the value's 16 bits for the signed pack.
template <int Shift>
inline __m128i to_16bit_lanes(__m128i v, __m128i factors, __m128i green_mask) {
  const __m128i red_blue = _mm_and_si128(v, _mm_set1_epi32(0x00F800F8));
  const __m128i placed =
      _mm_or_si128(_mm_madd_epi16(red_blue, factors), _mm_and_si128(v, green_mask));
  return _mm_srai_epi32(_mm_slli_epi32(placed, 16 - Shift), 16);
}

// Shared body of the four 16-bit converters, eight pixels per step.
template <int Shift>
inline void convert_16bit_rows(const uint32_t* src, uint8_t* dst, int count, int blue_factor,
                               int red_factor, uint32_t green_mask, PixelConverter tail) {
  const __m128i factors = _mm_set1_epi32(blue_factor | red_factor << 16);
  const __m128i green = _mm_set1_epi32(int(green_mask));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i a = to_16bit_lanes<Shift>(load4(src + i), factors, green);
    const __m128i b = to_16bit_lanes<Shift>(load4(src + i + 4), factors, green);
    store16_bytes(dst + i * 2, _mm_packs_epi32(a, b));
  }
  tail(src + i, dst + i * 2, count - i);
}

}  // namespace

void convert_swap32_sse2(const uint32_t* src, uint8_t* dst, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    store16_bytes(dst + i * 4, swap_red_blue(load4(src + i)));
    store16_bytes(dst + i * 4 + 16, swap_red_blue(load4(src + i + 4)));
  }
  convert_swap32_scalar(src + i, dst + i * 4, count - i);
}

void convert_pack24_sse2(const uint32_t* src, uint8_t* dst, int count) {
  pack24_rows<pack24_four>(src, dst, count, convert_pack24_scalar);
}

void convert_pack24_swapped_sse2(const uint32_t* src, uint8_t* dst, int count) {
  pack24_rows<pack24_swapped_four>(src, dst, count, convert_pack24_swapped_scalar);
}

// 5-6-5 values land shifted left by 5: blue (B & 0xF8) x 4 at bits 5..9, red (R & 0xF8) x 0x2000
// at bits 16..20, green (s & 0xFC00) at bits 10..15. The swapped form exchanges the factors.
void convert_565_sse2(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_rows<5>(src, dst, count, 4, 0x2000, 0xFC00, convert_565_scalar);
}

void convert_565_swapped_sse2(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_rows<5>(src, dst, count, 0x2000, 4, 0xFC00, convert_565_swapped_scalar);
}

// 5-5-5 values land shifted left by 6: blue x 8 at bits 6..10, green (s & 0xF800) at 11..15,
// red x 0x2000 at 16..20; bit 15 of the result stays 0.
void convert_555_sse2(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_rows<6>(src, dst, count, 8, 0x2000, 0xF800, convert_555_scalar);
}

void convert_555_swapped_sse2(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_rows<6>(src, dst, count, 0x2000, 8, 0xF800, convert_555_swapped_scalar);
}
