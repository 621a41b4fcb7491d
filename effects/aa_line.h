// Anti-aliased lines with fractional end points (Xiaolin Wu's two-pixel coverage): one step
// per pixel along the major axis, two pixels across it weighted by the fractional position.
#pragma once

#include <cstdint>

// A line and where it goes, six words passed by value.
struct AaLine {
  float x0, y0;           // start point, pixels
  float x1, y1;           // end point
  const int32_t* colour;  // red, green, blue, each 0..255
  uint32_t* pixels;       // viewport.height rows of viewport.width pixels
};

// Blends the line into the pixels: c' = c + ((k - c) * W >> 8) per channel, alpha 0. A line
// whose truncated deltas are both 0 draws nothing. Pixels outside the viewport are not
// written, and a line with a non-finite end or an end more than 65536 pixels from the origin
// draws nothing. Colour components are held to 0..255.
void draw_line_aa(AaLine line);
