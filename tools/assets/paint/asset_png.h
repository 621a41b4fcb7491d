// Writing the kit's pictures as PNG files through libpng.
#pragma once

#include <string>

#include "tools/assets/paint/asset_paint.h"

// Writes the canvas as 8-bit RGB, or RGBA when `alpha` (straight alpha), creating missing
// folders. Channels are rounded to the nearest step; no time chunk, so the bytes depend only
// on the pixels. Returns "" or the reason.
std::string write_png(const std::string& path, const Canvas& canvas, bool alpha);
