#include "image/gtex_saturate.h"

#include <algorithm>

#include "core/cpu_features.h"

namespace {

// Two bytes per word in 16-bit lanes (0x00FF00FF), so a lane's carry or borrow shows in its
// bit 8 without touching the other lane.
constexpr uint32_t LANE_MASK = 0x00FF00FF;
constexpr uint32_t LANE_BIT8 = 0x00010001;

// The show's bound for gtex_add_pixel: 196512, not the 196608 pixels of a 512x384 screen.
constexpr int ADD_PIXEL_LIMIT = 196512;

// a + b per lane; a carry into bit 8 turns 0x100 - 1 = 0xFF into the lane's byte.
inline uint32_t add_lanes(uint32_t a, uint32_t b) {
  const uint32_t sum = a + b;
  return (sum | (0x01000100 - ((sum >> 8) & LANE_BIT8))) & LANE_MASK;
}

// a - b per lane, computed as 256 + a - b (1..511, so no borrow between lanes); bit 8 stays
// set exactly when a >= b, and the lane is kept only then.
inline uint32_t sub_lanes(uint32_t a, uint32_t b) {
  const uint32_t diff = (a | 0x01000100) - b;
  return diff & ((diff >> 8) & LANE_BIT8) * 0xFF;
}

inline uint32_t add_saturate(uint32_t a, uint32_t b) {
  return add_lanes(a & LANE_MASK, b & LANE_MASK) |
         (add_lanes((a >> 8) & LANE_MASK, (b >> 8) & LANE_MASK) << 8);
}

inline uint32_t sub_saturate(uint32_t a, uint32_t b) {
  return sub_lanes(a & LANE_MASK, b & LANE_MASK) |
         (sub_lanes((a >> 8) & LANE_MASK, (b >> 8) & LANE_MASK) << 8);
}

struct SaturateKernels {
  void (*add)(uint32_t*, const uint32_t*, int);
  void (*sub)(uint32_t*, const uint32_t*, int);
};

// Chosen on first use: the SSE2 pair wherever the processor has it (every x86-64 does).
const SaturateKernels& saturate_kernels() {
  static const SaturateKernels kernels = cpu_has_sse2()
                                             ? SaturateKernels{gtex_add_sse2, gtex_sub_sse2}
                                             : SaturateKernels{gtex_add_scalar, gtex_sub_scalar};
  return kernels;
}

}  // namespace

void gtex_add_scalar(uint32_t* dst, const uint32_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = add_saturate(dst[i], src[i]);
}

void gtex_sub_scalar(uint32_t* dst, const uint32_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = sub_saturate(dst[i], src[i]);
}

void gtex_add(Image dst, Image src) { saturate_kernels().add(dst.pixels, src.pixels, dst.count); }

void gtex_sub(Image dst, Image src) { saturate_kernels().sub(dst.pixels, src.pixels, dst.count); }

void gtex_add_pixel(Image dst, int index, uint32_t colour) {
  if (index >= 0 && index < ADD_PIXEL_LIMIT && index < dst.count) {
    dst.pixels[index] = add_saturate(dst.pixels[index], colour);
  }
}

// Visits only the rows and columns that land inside 512x288; the source pixel is still the one
// at r * width + c, so hidden columns are stepped over, not dropped from the count. Levels at or
// below 0 already take every byte to 0, so clamping them there changes no result and keeps
// b + level - 255 from overflowing.
void gtex_add_sprite(Image dst, Image src, int x, int y, int level) {
  const int lift = std::clamp(level, 0, 255) - 255;
  if (static_cast<int64_t>(x) + src.width < 0 || x > FRAME_WIDTH ||
      static_cast<int64_t>(y) + src.height < 0 || y > FRAME_HEIGHT) {
    return;
  }
  const int first_col = std::max(0, -x);
  const int end_col = std::min(src.width, FRAME_WIDTH - x);
  const int first_row = std::max(0, -y);
  const int end_row = std::min(src.height, FRAME_HEIGHT - y);
  for (int r = first_row; r < end_row; ++r) {
    for (int c = first_col; c < end_col; ++c) {
      const uint8_t* p = src.bytes + 4 * (static_cast<size_t>(r) * src.width + c);
      const uint32_t blue = static_cast<uint32_t>(std::max(0, p[0] + lift));
      const uint32_t green = static_cast<uint32_t>(std::max(0, p[1] + lift));
      const uint32_t red = static_cast<uint32_t>(std::max(0, p[2] + lift));
      gtex_add_pixel(dst, dst.width * (y + r) + x + c, (blue << 16) | (green << 8) | red);
    }
  }
}
