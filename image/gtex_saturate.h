// Saturating per-byte arithmetic on images: each pixel is four independent unsigned bytes,
// alpha included, clamped at 255 when adding and at 0 when subtracting.
#pragma once

#include <cstdint>

#include "image/gtex.h"

// dst[i] = min(255, dst + src) per byte over dst.count pixels.
void gtex_add(Image dst, Image src);

// dst[i] = max(0, dst - src) per byte over dst.count pixels.
void gtex_sub(Image dst, Image src);

// Adds `colour` into one pixel with per-byte saturation when 0 <= index < 196512 (the show's
// bound, 96 pixels short of a 512x384 screen) and the index lies inside dst.
void gtex_add_pixel(Image dst, int index, uint32_t colour);

// Adds src at (x, y) into the 512x288 work area, darkened by `level` (255 = full brightness,
// 0 or less = nothing left): each source byte b becomes max(0, b + level - 255). The sprite's
// red and blue bytes change places on the way. Pixels outside 512x288 are skipped.
void gtex_add_sprite(Image dst, Image src, int x, int y, int level);

// Row kernels behind gtex_add and gtex_sub over n pixels: a scalar reference and an SSE2
// version with the same results; the routines pick one once.
void gtex_add_scalar(uint32_t* dst, const uint32_t* src, int n);
void gtex_add_sse2(uint32_t* dst, const uint32_t* src, int n);
void gtex_sub_scalar(uint32_t* dst, const uint32_t* src, int n);
void gtex_sub_sse2(uint32_t* dst, const uint32_t* src, int n);
