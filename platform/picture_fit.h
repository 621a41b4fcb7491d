// Where a picture goes on a screen larger (or smaller) than itself: as large as it fits with its
// shape kept, centred, the rest left for black borders.
#pragma once

#include "platform/display_library.h"

// The rectangle of `area_width` x `area_height` that shows a width x height picture: the largest
// whole-number factor that fits, so every picture pixel is a square of screen pixels; only an
// area smaller than the picture itself scales it down, to the largest size of the same shape.
// Centred, halves rounded down.
DisplayRect picture_fit(int width, int height, int area_width, int area_height);
