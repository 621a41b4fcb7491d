// Frames and textures for the raster tests: destinations with guard zones around them, so a
// write outside the frame shows, and textures whose texels name their own coordinates.
#pragma once

#include <cstdint>
#include <vector>

#include "image/gtex.h"
#include "raster/viewport.h"

inline constexpr uint32_t GUARD = 0xDEADBEEF;
inline constexpr uint32_t BACKGROUND = 0x01010101;

// A frame of `rows` viewport-wide rows with a guard zone of one frame row before and after.
struct GuardedFrame {
  int32_t width;
  int32_t rows;
  std::vector<uint32_t> storage;
  explicit GuardedFrame(int32_t frame_rows = 288)
      : width(viewport.width),
        rows(frame_rows),
        storage(static_cast<size_t>(viewport.width) * (frame_rows + 2), GUARD) {
    for (int32_t i = 0; i < width * rows; ++i) storage[width + i] = BACKGROUND;
  }
  uint32_t* pixels() { return storage.data() + width; }
  Image image() {
    Image image;
    image.pixels = pixels();
    image.bytes = reinterpret_cast<uint8_t*>(image.pixels);
    image.width = width;
    image.height = rows;
    image.count = width * rows;
    image.byteCount = image.count * 4;
    return image;
  }
  uint32_t at(int x, int y) const { return storage[width + y * width + x]; }
  bool guards_intact() const {
    for (int32_t i = 0; i < width; ++i) {
      if (storage[i] != GUARD || storage[storage.size() - 1 - i] != GUARD) return false;
    }
    return true;
  }
};

// A texture whose texel at (u, v) is (v << 8) | u plus `tag` in the top byte.
struct CoordTexture {
  std::vector<uint32_t> texels;
  Image image;
  CoordTexture(int32_t width, int32_t height, uint32_t tag = 0)
      : texels(static_cast<size_t>(width) * height) {
    for (int32_t v = 0; v < height; ++v) {
      for (int32_t u = 0; u < width; ++u) texels[v * width + u] = tag << 24 | v << 8 | u;
    }
    image.pixels = texels.data();
    image.bytes = reinterpret_cast<uint8_t*>(texels.data());
    image.width = width;
    image.height = height;
    image.count = width * height;
    image.byteCount = image.count * 4;
  }
};
