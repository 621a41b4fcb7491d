// The 2D module's shared state and the images' life cycle.
#pragma once

#include <cstdint>

#include "core/image.h"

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
