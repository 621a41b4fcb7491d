// Seeded random pixel buffers, Image records over them and a checksum, shared by the image
// operation tests.
#pragma once

#include <cstdint>
#include <vector>

#include "core/rand15.h"
#include "image/gtex.h"

// Byte k of a pixel: 0 blue, 1 green, 2 red, 3 alpha.
inline uint32_t channel(uint32_t pixel, int k) { return (pixel >> (8 * k)) & 0xFF; }

// Pixels whose bytes are 0, 255 or anything, each about as often, so keys, saturation bounds
// and the alpha extremes all turn up. Draws from the show's generator, seeded by the caller.
inline std::vector<uint32_t> random_pixels(size_t n) {
  std::vector<uint32_t> words(n);
  for (uint32_t& word : words) {
    for (int k = 0; k < 4; ++k) {
      const int pick = rand15() % 4;
      const uint32_t byte = pick == 0   ? 0
                            : pick == 1 ? 255
                                        : static_cast<uint32_t>(rand15() & 0xFF);
      word |= byte << (8 * k);
    }
  }
  return words;
}

// An Image record over a caller-owned buffer of at least width * height words.
inline Image image_over(std::vector<uint32_t>& words, int width, int height) {
  Image image;
  image.pixels = words.data();
  image.bytes = reinterpret_cast<uint8_t*>(words.data());
  image.width = width;
  image.height = height;
  image.count = width * height;
  image.byteCount = image.count * 4;
  return image;
}

// 32-bit FNV-1a over the words, for pinning whole results.
inline uint32_t checksum(const std::vector<uint32_t>& words) {
  uint32_t hash = 2166136261u;
  for (uint32_t word : words) {
    for (int k = 0; k < 4; ++k) hash = (hash ^ channel(word, k)) * 16777619u;
  }
  return hash;
}

// Lengths for holding an SSE2 kernel to its scalar reference: empty, shorter than one vector,
// one vector, one vector plus a tail, several, and a whole 512x288 image.
inline constexpr int KERNEL_LENGTHS[] = {0, 1, 3, 4, 5, 17, 147456};
