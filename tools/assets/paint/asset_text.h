// Text for the asset kit: lines set in DejaVu Sans through FreeType into anti-aliased
// coverage masks, which the pictures then colour, shadow and place.
#pragma once

#include <string>

#include "tools/assets/paint/asset_paint.h"

enum class FontWeight { Regular, Bold };

// Opens FreeType and both DejaVu Sans faces; "" on success, else the reason.
std::string text_open();
void text_close();

// One line of ASCII text at `pixel_size`, letters spread by `tracking` extra pixels. The mask
// is exactly as wide as the inked advance and as tall as the face's line (ascent + descent).
Mask text_line(const std::string& text, FontWeight weight, int pixel_size, int tracking = 0);

// The mask grown by `margin` pixels on every side (room for a shadow or glow).
Mask mask_pad(const Mask& mask, int margin);

// Paints `text` centred on (cx, y top) in colour `c` with a soft shadow of `shadow` under it
// (alpha 0 for none), blurred by `blur` pixels.
void paint_text_centred(Canvas& canvas, const std::string& text, FontWeight weight, int size,
                        int cx, int y, Color c, Color shadow, int blur, int tracking = 0);
