// Weighted and averaging blends of whole images. Weights are 8-bit and add up to 255, and the
// sums are divided by 256 with a shift, so a pixel kept at full weight loses up to one step per
// channel (255 becomes 254). Every routine here writes computed colours with alpha 0, except
// gtex_fade_negative, which keeps the destination's alpha byte.
#pragma once

#include <cstdint>

#include "image/gtex.h"

// Each channel (a * L + b * (255 - L)) >> 8 over dst.count pixels; L is the low 8 bits of
// `level`, so 256 means weight 0.
void gtex_crossfade(Image dst, Image a, Image b, int level);

// Each channel (src * alpha + dst * (255 - alpha)) >> 8, alpha from the source pixel.
void gtex_alpha_blend(Image dst, Image src);

// Alpha blend with the source's alpha lowered by 255 - level (level above 255 counts as 255):
// the most opaque parts of the source appear first as the level rises.
void gtex_alpha_fade(Image dst, Image src, int level);

// Each channel min(255, max(0, level - src) + max(0, dst - level)); dst keeps its alpha byte.
// Level 0 leaves dst as it was, level 255 gives the negative of src.
void gtex_fade_negative(Image dst, Image src, int level);

// `passes` times dst = average of dst and src (each channel halved first, alpha 0), then the
// result is copied back into src: kept from frame to frame, src becomes a fading trail.
void gtex_average(Image dst, Image src, int passes);

// Row kernels behind the routines above, over n pixels. Each has a scalar reference and an
// SSE2 version with the same results, the two weighted blends an AVX2 one as well (call it only
// where the processor has AVX2); the routines pick one set once. Levels arrive already
// reduced: `weight` and `level` in 0..255, the fade-negative `level` in -255..510.
void gtex_crossfade_scalar(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int weight);
void gtex_crossfade_sse2(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int weight);
void gtex_crossfade_avx2(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int weight);
void gtex_alpha_fade_scalar(uint32_t* dst, const uint32_t* src, int n, int level);
void gtex_alpha_fade_sse2(uint32_t* dst, const uint32_t* src, int n, int level);
void gtex_alpha_fade_avx2(uint32_t* dst, const uint32_t* src, int n, int level);
void gtex_fade_negative_scalar(uint32_t* dst, const uint32_t* src, int n, int level);
void gtex_fade_negative_sse2(uint32_t* dst, const uint32_t* src, int n, int level);
void gtex_average_scalar(uint32_t* dst, const uint32_t* src, int n);
void gtex_average_sse2(uint32_t* dst, const uint32_t* src, int n);
