// Row converters from the show's 32-bit pixels (0x00RRGGBB) to a display surface's own format,
// and the selection that picks one from the surface's bit count and channel masks.
// present_frame calls the chosen converter once per row: 384 rows of 512 pixels per frame.
#pragma once

#include <cstdint>

// Converts `count` source pixels into exactly count x (bytes per pixel) destination bytes.
// Source and destination do not overlap; any count >= 0 is accepted.
using PixelConverter = void (*)(const uint32_t* src, uint8_t* dst, int count);

// The converter whose format matches exactly (bits first, then red, green, blue mask), or
// nullptr. The alpha mask is not part of the match.
PixelConverter select_pixel_converter(int bits, uint32_t red_mask, uint32_t green_mask,
                                      uint32_t blue_mask);

// 32 bits, red high: the words unchanged, top byte included (a plain memcpy of count x 4 bytes;
// no SIMD version beats the C library's copy).
void convert_copy32(const uint32_t* src, uint8_t* dst, int count);

// Scalar references, one pixel at a time with the formula of each format. They also convert
// the tails of the SSE2 versions.
void convert_swap32_scalar(const uint32_t* src, uint8_t* dst, int count);
void convert_pack24_scalar(const uint32_t* src, uint8_t* dst, int count);
void convert_pack24_swapped_scalar(const uint32_t* src, uint8_t* dst, int count);
void convert_565_scalar(const uint32_t* src, uint8_t* dst, int count);
void convert_565_swapped_scalar(const uint32_t* src, uint8_t* dst, int count);
void convert_555_scalar(const uint32_t* src, uint8_t* dst, int count);
void convert_555_swapped_scalar(const uint32_t* src, uint8_t* dst, int count);

// SSE2 versions (the x86-64 baseline); select_pixel_converter hands these out, except where an
// SSSE3 version below exists and the processor has SSSE3.
void convert_swap32_sse2(const uint32_t* src, uint8_t* dst, int count);
void convert_pack24_sse2(const uint32_t* src, uint8_t* dst, int count);
void convert_pack24_swapped_sse2(const uint32_t* src, uint8_t* dst, int count);
void convert_565_sse2(const uint32_t* src, uint8_t* dst, int count);
void convert_565_swapped_sse2(const uint32_t* src, uint8_t* dst, int count);
void convert_555_sse2(const uint32_t* src, uint8_t* dst, int count);
void convert_555_swapped_sse2(const uint32_t* src, uint8_t* dst, int count);

// SSSE3 versions of the 24-bit converters (call them only where the processor has SSSE3).
void convert_pack24_ssse3(const uint32_t* src, uint8_t* dst, int count);
void convert_pack24_swapped_ssse3(const uint32_t* src, uint8_t* dst, int count);
