// Scalar reference converters and the format selection. The SSE2 versions live in
// pixel_convert_sse2.cpp and use these for the pixels left over after their wide steps.
#include "platform/pixel_convert.h"

#include <cstring>

#include "core/cpu_features.h"

namespace {

// One row of the selection table: a surface format and the converter that writes it.
struct ConverterFormat {
  int bits;
  uint32_t red_mask;
  uint32_t green_mask;
  uint32_t blue_mask;
  PixelConverter converter;
  PixelConverter ssse3 = nullptr;  // a faster version for processors with SSSE3
};

// The SSSE3 converters are compiled only for x86.
#ifdef TOLVEK_X86
constexpr PixelConverter PACK24_SSSE3 = convert_pack24_ssse3;
constexpr PixelConverter PACK24_SWAPPED_SSSE3 = convert_pack24_swapped_ssse3;
#else
constexpr PixelConverter PACK24_SSSE3 = nullptr;
constexpr PixelConverter PACK24_SWAPPED_SSSE3 = nullptr;
#endif

constexpr ConverterFormat converter_formats[] = {
    {32, 0xFF0000, 0x00FF00, 0x0000FF, convert_copy32},
    {32, 0x0000FF, 0x00FF00, 0xFF0000, convert_swap32_sse2},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, convert_pack24_sse2, PACK24_SSSE3},
    {24, 0x0000FF, 0x00FF00, 0xFF0000, convert_pack24_swapped_sse2, PACK24_SWAPPED_SSSE3},
    {16, 0xF800, 0x07E0, 0x001F, convert_565_sse2},
    {16, 0x001F, 0x07E0, 0xF800, convert_565_swapped_sse2},
    {16, 0x7C00, 0x03E0, 0x001F, convert_555_sse2},
    {16, 0x001F, 0x03E0, 0x7C00, convert_555_swapped_sse2},
};

// Stores a 16-bit pixel little-endian, as the display reads it.
inline void store16(uint8_t* dst, uint32_t value) {
  dst[0] = uint8_t(value);
  dst[1] = uint8_t(value >> 8);
}

// Channels of a 0x00RRGGBB word, each reduced to its top `bits` bits by truncation.
inline uint32_t red_bits(uint32_t s, int bits) { return ((s >> 16) & 0xFF) >> (8 - bits); }
inline uint32_t green_bits(uint32_t s, int bits) { return ((s >> 8) & 0xFF) >> (8 - bits); }
inline uint32_t blue_bits(uint32_t s, int bits) { return (s & 0xFF) >> (8 - bits); }

}  // namespace

PixelConverter select_pixel_converter(int bits, uint32_t red_mask, uint32_t green_mask,
                                      uint32_t blue_mask) {
  for (const ConverterFormat& format : converter_formats) {
    if (format.bits == bits && format.red_mask == red_mask && format.green_mask == green_mask &&
        format.blue_mask == blue_mask) {
#ifdef TOLVEK_X86
      if (format.ssse3 != nullptr && __builtin_cpu_supports("ssse3")) return format.ssse3;
#endif
      return format.converter;
    }
  }
  return nullptr;
}

void convert_copy32(const uint32_t* src, uint8_t* dst, int count) {
  if (count > 0) std::memcpy(dst, src, size_t(count) * 4);
}

void convert_swap32_scalar(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t out = (s & 0xFF) << 16 | (s & 0xFF00) | ((s >> 16) & 0xFF);
    std::memcpy(dst + i * 4, &out, 4);
  }
}

void convert_pack24_scalar(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    dst[i * 3 + 0] = uint8_t(s);
    dst[i * 3 + 1] = uint8_t(s >> 8);
    dst[i * 3 + 2] = uint8_t(s >> 16);
  }
}

void convert_pack24_swapped_scalar(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    dst[i * 3 + 0] = uint8_t(s >> 16);
    dst[i * 3 + 1] = uint8_t(s >> 8);
    dst[i * 3 + 2] = uint8_t(s);
  }
}

namespace {

// The four 16-bit formats: 5 bits of one outer channel on top, green with `GreenBits` bits in
// the middle, 5 bits of the other outer channel at the bottom.
template <int GreenBits, bool BlueHigh>
void convert_16bit_scalar(const uint32_t* src, uint8_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t s = src[i];
    const uint32_t high = BlueHigh ? blue_bits(s, 5) : red_bits(s, 5);
    const uint32_t low = BlueHigh ? red_bits(s, 5) : blue_bits(s, 5);
    store16(dst + i * 2, high << (5 + GreenBits) | green_bits(s, GreenBits) << 5 | low);
  }
}

}  // namespace

void convert_565_scalar(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_scalar<6, false>(src, dst, count);
}

void convert_565_swapped_scalar(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_scalar<6, true>(src, dst, count);
}

void convert_555_scalar(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_scalar<5, false>(src, dst, count);
}

void convert_555_swapped_scalar(const uint32_t* src, uint8_t* dst, int count) {
  convert_16bit_scalar<5, true>(src, dst, count);
}
