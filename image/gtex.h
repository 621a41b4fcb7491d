// The Image record and the 2D module's shared state.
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

// Allocates width x height pixels set to `fill`. Buffers live until the process ends;
// an allocation failure ends the process with a message.
Image gtex_create(int width, int height, uint32_t fill);

// Returns the pixel buffer to the heap and clears the record (the quit sequence's release).
void gtex_free(Image& image);

// Writes `value` into the first `count` pixels.
void gtex_fill(Image image, uint32_t value);

// Once at start-up, before any image routine: the row-offset table and the scratch image.
void gtex_init();

// Start of row y in a 512-wide picture, for y in 0..287 (radial zoom addressing).
extern int32_t gtex_row_offset[FRAME_HEIGHT];

// A 512x288 buffer the vertical flip works through.
extern Image gtex_scratch_image;

// True when (x, y) lies inside the 512x288 work area.
inline bool in_view(int x, int y) {
  return x >= 0 && x < FRAME_WIDTH && y >= 0 && y < FRAME_HEIGHT;
}
