// The Image record and the frame's dimensions, shared by every layer that draws.
//
// An Image is six words passed by value; every copy of the record shares the pixel buffer.
// Pixels are 0xAARRGGBB words (bytes in memory: blue, green, red, alpha), rows packed top to
// bottom with stride `width`. Alpha is non-zero only in pictures loaded with alpha.
#pragma once

#include <cstdint>

struct Image {
  uint32_t* pixels = nullptr;
  uint8_t* bytes = nullptr;  // the same buffer seen as bytes (channel and alpha readers)
  int32_t width = 0;
  int32_t height = 0;
  int32_t count = 0;      // width * height
  int32_t byteCount = 0;  // count * 4
};

// The work area every scene composes into, and the frame it is letterboxed into.
inline constexpr int FRAME_WIDTH = 512;
inline constexpr int FRAME_HEIGHT = 288;
inline constexpr int SCREEN_HEIGHT = 384;
// The screen row the work area starts at, between two black bands.
inline constexpr int LETTERBOX_ROW = (SCREEN_HEIGHT - FRAME_HEIGHT) / 2;

// True when (x, y) lies inside the 512x288 work area.
inline bool in_view(int x, int y) {
  return x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT;
}
