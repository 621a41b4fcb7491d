// One-pixel solid lines (Bresenham) into a viewport-sized buffer, and the clip rectangle.
#pragma once

#include <cstdint>

// Inclusive bounds the clipped line drawer cuts to.
struct ClipRect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

extern ClipRect clip_rect;

// Note the order: ymax before ymin.
void set_clip_rect(int xmin, int xmax, int ymax, int ymin);

// Draws max(|dx|, |dy|) pixels (at least one), the end point excluded. Pixels that fall
// outside the viewport are not written.
void draw_line(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour);

// Cuts the line to clip_rect (Cohen-Sutherland), then draws it.
void draw_line_clipped(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour);
