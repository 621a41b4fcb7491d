#include "image/gtex_copy.h"

#include <cstring>

namespace {
// Where the work area starts in the screen image: 48 rows of 512 pixels.
constexpr int LETTERBOX_OFFSET = ((SCREEN_HEIGHT - FRAME_HEIGHT) / 2) * FRAME_WIDTH;
}  // namespace

void gtex_copy(Image dst, Image src) {
  if (src.count > 0) std::memcpy(dst.pixels, src.pixels, static_cast<size_t>(src.count) * 4);
}

void gtex_copy_letterbox(Image dst, Image src) {
  if (src.count > 0) {
    std::memcpy(dst.pixels + LETTERBOX_OFFSET, src.pixels, static_cast<size_t>(src.count) * 4);
  }
}
