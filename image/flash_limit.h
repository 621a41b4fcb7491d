// A flash limiter for the output stage, like a broadcaster's: a frame whose handing on would
// put the picture over the flash limit is blended towards the frame handed on before it, just
// far enough to stay under. Every other frame passes unchanged.
#pragma once

#include <cstdint>

#include "image/flash_track.h"

// The weight of a frame handed on unchanged.
inline constexpr int FLASH_FULL_WEIGHT = 256;

struct FlashLimiter {
  FlashTracker tracker;  // follows the frames handed on
  Image trial;           // the blends tried on the way to the weight
};

// Everything allocated once, for frames of width x height (multiples of FLASH_BLOCK).
FlashLimiter flash_limiter_create(int width, int height);
void flash_limiter_free(FlashLimiter& limiter);

// `out` holds the frame handed on last (an image of the same size, possibly a view into a
// larger one). Writes `next`, or its blend with that frame, into `out`, takes it as handed on
// at `time_us` and returns the weight `next` got, 0 to FLASH_FULL_WEIGHT. At weight 0 the last
// frame stays exactly.
int flash_limit(FlashLimiter& limiter, Image out, Image next, int32_t time_us);

// Each channel (last * (256 - weight) + next * weight) >> 8, weight 0 to 256.
void flash_blend(Image out, Image last, Image next, int weight);
