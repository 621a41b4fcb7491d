#include "image/gtex_copy.h"

#include <algorithm>
#include <cstring>

namespace {
// Where the work area starts in the screen image: 48 rows of 512 pixels.
constexpr int LETTERBOX_OFFSET = LETTERBOX_ROW * FRAME_WIDTH;
}  // namespace

void gtex_copy(Image dst, Image src) {
  if (src.count > 0) std::memcpy(dst.pixels, src.pixels, static_cast<size_t>(src.count) * 4);
}

void gtex_copy_letterbox(Image dst, Image src) {
  if (src.count > 0) {
    std::memcpy(dst.pixels + LETTERBOX_OFFSET, src.pixels, static_cast<size_t>(src.count) * 4);
  }
}

// Written as an unconditional select so the compiler can keep it branch-free and vectorise it;
// a skipped pixel is stored back unchanged.
void gtex_copy_key(Image dst, Image src, uint32_t key) {
  uint32_t* out = dst.pixels;
  const uint32_t* in = src.pixels;
  for (int32_t i = 0; i < src.count; ++i) out[i] = in[i] != key ? in[i] : out[i];
}

// A channel equal to its key byte turns the pixel's colour bytes into zero after the xor; the
// pixel is copied only when all three of them are non-zero. The alpha byte takes no part.
void gtex_copy_key_rgb(Image dst, Image src, int k0, int k1, int k2) {
  const uint32_t key = (static_cast<uint32_t>(k2 & 0xFF) << 16) |
                       (static_cast<uint32_t>(k1 & 0xFF) << 8) | static_cast<uint32_t>(k0 & 0xFF);
  uint32_t* out = dst.pixels;
  const uint32_t* in = src.pixels;
  for (int32_t i = 0; i < src.count; ++i) {
    const uint32_t diff = in[i] ^ key;
    const bool keep = (diff & 0x0000FF) != 0 && (diff & 0x00FF00) != 0 && (diff & 0xFF0000) != 0;
    out[i] = keep ? in[i] : out[i];
  }
}

// Clips the column range once (in 64 bits, so far-away positions cannot overflow), then copies
// the visible run of each visible row.
void gtex_blit(Image dst, Image src, int x, int y) {
  const int64_t first_col = std::max<int64_t>(0, -static_cast<int64_t>(x));
  const int64_t end_col = std::min<int64_t>(src.width, static_cast<int64_t>(dst.width) - x);
  const int64_t first_row = std::max<int64_t>(0, -static_cast<int64_t>(y));
  const int64_t end_row = std::min<int64_t>(src.height, static_cast<int64_t>(dst.height) - y);
  if (first_col >= end_col) return;
  const size_t run = static_cast<size_t>(end_col - first_col) * 4;
  for (int64_t r = first_row; r < end_row; ++r) {
    const uint32_t* from = src.pixels + r * src.width + first_col;
    uint32_t* to = dst.pixels + (y + r) * dst.width + x + first_col;
    std::memcpy(to, from, run);
  }
}
