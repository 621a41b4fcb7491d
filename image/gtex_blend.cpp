#include "image/gtex_blend.h"

#include <algorithm>

#include "core/cpu_features.h"
#include "image/gtex_copy.h"

namespace {

// floor((c1 * w1 + c2 * w2) / 256) for each colour channel, two channels per multiply: red and
// blue share one word (0x00FF00FF), green has its own (0x0000FF00). With w1 + w2 <= 255 a lane
// peaks at 255 * 255 = 65025, so no product spills into its neighbour. Alpha comes out 0.
inline uint32_t blend_weighted(uint32_t c1, uint32_t w1, uint32_t c2, uint32_t w2) {
  const uint32_t red_blue = (((c1 & 0x00FF00FF) * w1 + (c2 & 0x00FF00FF) * w2) >> 8) & 0x00FF00FF;
  const uint32_t green = (((c1 & 0x0000FF00) * w1 + (c2 & 0x0000FF00) * w2) >> 8) & 0x0000FF00;
  return red_blue | green;
}

struct BlendKernels {
  void (*crossfade)(uint32_t*, const uint32_t*, const uint32_t*, int, int);
  void (*alpha_fade)(uint32_t*, const uint32_t*, int, int);
  void (*fade_negative)(uint32_t*, const uint32_t*, int, int);
  void (*average)(uint32_t*, const uint32_t*, int);
};

// Chosen on first use: SSE2 (every x86-64 has it), with the weighted blends eight pixels wide
// where the processor has AVX2.
const BlendKernels& blend_kernels() {
  static const BlendKernels kernels = [] {
    BlendKernels k{gtex_crossfade_sse2, gtex_alpha_fade_sse2, gtex_fade_negative_sse2,
                   gtex_average_sse2};
#ifdef TOLVEK_X86
    if (__builtin_cpu_supports("avx2")) {
      k.crossfade = gtex_crossfade_avx2;
      k.alpha_fade = gtex_alpha_fade_avx2;
    }
#endif
    return k;
  }();
  return kernels;
}

}  // namespace

void gtex_crossfade_scalar(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int weight) {
  const uint32_t wa = static_cast<uint32_t>(weight);
  for (int i = 0; i < n; ++i) dst[i] = blend_weighted(a[i], wa, b[i], 255 - wa);
}

// wd = min(255, 510 - alpha - level) is the destination's weight; at level 255 it is
// 255 - alpha, the plain alpha blend.
void gtex_alpha_fade_scalar(uint32_t* dst, const uint32_t* src, int n, int level) {
  for (int i = 0; i < n; ++i) {
    const int alpha = static_cast<int>(src[i] >> 24);
    const uint32_t wd = static_cast<uint32_t>(std::min(255, 510 - alpha - level));
    dst[i] = blend_weighted(src[i], 255 - wd, dst[i], wd);
  }
}

void gtex_fade_negative_scalar(uint32_t* dst, const uint32_t* src, int n, int level) {
  for (int i = 0; i < n; ++i) {
    uint32_t out = dst[i] & 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
      const int s = static_cast<int>((src[i] >> shift) & 0xFF);
      const int d = static_cast<int>((dst[i] >> shift) & 0xFF);
      const int value = std::min(255, std::max(0, level - s) + std::max(0, d - level));
      out |= static_cast<uint32_t>(value) << shift;
    }
    dst[i] = out;
  }
}

// Dropping each channel's low bit first keeps the halved sum inside its byte: a carry out of a
// channel lands in the neighbour's bit 0, which the shift moves back as this channel's bit 7.
void gtex_average_scalar(uint32_t* dst, const uint32_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = ((dst[i] & 0x00FEFEFE) + (src[i] & 0x00FEFEFE)) >> 1;
}

void gtex_crossfade(Image dst, Image a, Image b, int level) {
  blend_kernels().crossfade(dst.pixels, a.pixels, b.pixels, dst.count, level & 0xFF);
}

void gtex_alpha_blend(Image dst, Image src) {
  blend_kernels().alpha_fade(dst.pixels, src.pixels, dst.count, 255);
}

// Levels at or below 0 all give the destination full weight, so clamping them to 0 changes no
// result and keeps 510 - alpha - level from overflowing.
void gtex_alpha_fade(Image dst, Image src, int level) {
  const int n = dst.width > 0 && dst.height > 0 ? dst.width * dst.height : 0;
  blend_kernels().alpha_fade(dst.pixels, src.pixels, n, std::clamp(level, 0, 255));
}

// Beyond -255 and 510 every channel is already 255 for any pixel, so the clamp changes no result
// and keeps level - src and dst - level from overflowing.
void gtex_fade_negative(Image dst, Image src, int level) {
  blend_kernels().fade_negative(dst.pixels, src.pixels, dst.count, std::clamp(level, -255, 510));
}

void gtex_average(Image dst, Image src, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    blend_kernels().average(dst.pixels, src.pixels, dst.count);
  }
  gtex_copy(src, dst);
}
