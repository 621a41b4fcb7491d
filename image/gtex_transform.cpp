#include "image/gtex_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/rand15.h"
#include "image/gtex_copy.h"

namespace {

// The wrap-around shift of the scrolls: the remainder of the offset by the period, truncated
// toward zero and never negative, so negative offsets leave the picture where it is.
int wrap_shift(int offset, int period) {
  const double remainder = std::fmod(static_cast<double>(offset), static_cast<double>(period));
  return std::max(0, static_cast<int>(std::trunc(remainder)));
}

// x + amount - (rand15() mod (2 amount + 1)): a random position within amount of x.
int jitter_position(int x, int amount) { return x + amount - rand15() % (2 * amount + 1); }

}  // namespace

void gtex_scroll_v(Image dst, Image src, int offset) {
  if (src.height <= 0) return;
  const int r = wrap_shift(offset, src.height);
  const size_t row_bytes = static_cast<size_t>(std::max(dst.width, 0)) * 4;
  for (int y = 0; y < dst.height; ++y) {
    const int source_row = (r + y) % src.height;
    std::memcpy(dst.pixels + y * dst.width, src.pixels + source_row * src.width, row_bytes);
  }
}

void gtex_scroll_v_strip(Image dst, Image src, int x, int offset) {
  if (src.height <= 0) return;
  const int r = wrap_shift(offset, src.height);
  // Keep the strip's columns inside dst so a misplaced strip never spills into the next row.
  const int first = std::max(0, -x);
  const int end = std::min(src.width, dst.width - x);
  if (first >= end) return;
  const size_t strip_bytes = static_cast<size_t>(end - first) * 4;
  for (int y = 0; y < dst.height; ++y) {
    const int source_row = (r + y) % src.height;
    std::memcpy(dst.pixels + y * dst.width + x + first, src.pixels + source_row * src.width + first,
                strip_bytes);
  }
}

void gtex_scroll_h(Image dst, Image src, int offset) {
  if (dst.width <= 0) return;
  const int width = dst.width;
  const int r = wrap_shift(offset, width);
  for (int y = 0; y < dst.height; ++y) {
    uint32_t* out = dst.pixels + y * width;
    const uint32_t* in = src.pixels + y * width;
    std::memcpy(out + r, in, static_cast<size_t>(width - r) * 4);
    std::memcpy(out, in + src.width - r, static_cast<size_t>(r) * 4);
  }
}

void gtex_jitter_x(Image dst, Image src, int amount) {
  const int width = dst.width;
  for (int y = 0; y < dst.height - 1; ++y) {
    for (int x = 0; x < width - 1; ++x) {
      const int sx = std::max(0, jitter_position(x, amount));
      if (in_view(sx, y)) dst.pixels[y * width + x] = src.pixels[y * width + sx];
    }
  }
}

void gtex_jitter_xy(Image dst, Image src, int amount) {
  const int width = dst.width;
  for (int y = 0; y < dst.height - 1; ++y) {
    for (int x = 0; x < width - 1; ++x) {
      const int sy = jitter_position(y, amount);  // the row draw comes first
      const int sx = jitter_position(x, amount);
      if (in_view(sx, sy)) dst.pixels[y * width + x] = src.pixels[sy * width + sx];
    }
  }
}

void gtex_flip_v(Image img) {
  if (img.count > gtex_scratch_image.count) return;
  gtex_copy(gtex_scratch_image, img);
  const size_t row_bytes = static_cast<size_t>(std::max(img.width, 0)) * 4;
  for (int y = 0; y < img.height; ++y) {
    std::memcpy(img.pixels + (img.height - 1 - y) * img.width,
                gtex_scratch_image.pixels + y * img.width, row_bytes);
  }
}

void gtex_noise(Image dst, int range) {
  // Grey level offsets of the four pixels that share one draw.
  static constexpr int LEVEL_OFFSETS[4] = {0, -64, 32, 159};
  const int rounds = (dst.count + 3) / 4;
  for (int round = 0; round < rounds; ++round) {
    const int draw = rand15();
    const int c = range != 0 ? draw % range : 0;
    const int first = round * 4;
    const int pixels = std::min(4, dst.count - first);
    for (int k = 0; k < pixels; ++k) {
      const uint32_t level = static_cast<uint32_t>(c + LEVEL_OFFSETS[k]) & 255;
      dst.pixels[first + k] = level * 0x010101u;
    }
  }
}

void gtex_stretch(Image dst, Image src, int x0, int y0, int x1, int y1) {
  // Steps are rounded once to float; positions then drift exactly as float sums do.
  const float step_x = static_cast<float>(static_cast<double>(x1 - x0) / dst.width);
  const float step_y = static_cast<float>(static_cast<double>(y1 - y0) / dst.height);
  uint32_t* out = dst.pixels;
  float fy = 0.0f;
  for (int j = 0; j < dst.height; ++j) {
    const uint32_t* row = src.pixels + (y0 + static_cast<int>(fy)) * src.width + x0;
    float fx = 0.0f;
    for (int i = 0; i < dst.width; ++i) {
      *out++ = row[static_cast<int>(fx)];
      fx += step_x;
    }
    fy += step_y;
  }
}
