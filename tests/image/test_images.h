// Fixture images for the 2D routine tests: patterned and seeded pictures, and images that sit
// inside guard bands so a write outside the record shows up as a changed guard word.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "image/gtex.h"

// A pixel that names its own position (alpha 0), so a moved pixel tells where it came from.
inline uint32_t position_pixel(int x, int y) {
  return (static_cast<uint32_t>(y) << 12) | static_cast<uint32_t>(x);
}

inline void fill_positions(Image image) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.pixels[y * image.width + x] = position_pixel(x, y);
  }
}

// Seeded random pixels, alpha included.
inline void fill_random(Image image, uint32_t seed) {
  std::mt19937 generator(seed);
  for (int i = 0; i < image.count; ++i) image.pixels[i] = static_cast<uint32_t>(generator());
}

inline uint32_t pixel_at(Image image, int x, int y) { return image.pixels[y * image.width + x]; }

// An Image record over the middle of a larger buffer; the bands before and after hold a
// marker that only a stray write changes.
class GuardedImage {
 public:
  static constexpr int GUARD = 4096;
  static constexpr uint32_t MARKER = 0xDEADBEEF;

  GuardedImage(int width, int height, uint32_t fill)
      : buffer_(static_cast<size_t>(width) * height + 2 * GUARD, MARKER) {
    image_.pixels = buffer_.data() + GUARD;
    image_.bytes = reinterpret_cast<uint8_t*>(image_.pixels);
    image_.width = width;
    image_.height = height;
    image_.count = width * height;
    image_.byteCount = image_.count * 4;
    gtex_fill(image_, fill);
  }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;

  Image image() const { return image_; }

  bool guards_intact() const {
    for (int i = 0; i < GUARD; ++i) {
      if (buffer_[i] != MARKER || buffer_[buffer_.size() - 1 - i] != MARKER) return false;
    }
    return true;
  }

 private:
  std::vector<uint32_t> buffer_;
  Image image_;
};
