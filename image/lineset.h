// Line sets: outline drawings made of straight segments, blended into one another segment by
// segment and drawn two pixels wide.
#pragma once

#include <cstdint>

#include "image/gtex.h"

// One segment in work-area pixels.
struct LineSegment {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// `count` segments; the buffer is allocated once and never freed.
struct LineSet {
  LineSegment* lines = nullptr;
  int32_t count = 0;
};

// A stored drawing: room for 128 segments, the first 64 an outline picture inside 512x288,
// the rest zero.
inline constexpr int LINE_DRAWING_CAPACITY = 128;
inline constexpr int LINE_DRAWING_SEGMENTS = 64;
inline constexpr int LINE_DRAWING_COUNT = 6;

struct LineDrawing {
  LineSegment segments[LINE_DRAWING_CAPACITY];
};

// The six stored drawings, in their stored order: a head in profile, a cup on its saucer,
// a house, a bird, a tree and a desk lamp.
extern const LineDrawing line_drawings[LINE_DRAWING_COUNT];

// A set of `count` zeroed segments. A negative count or an allocation failure ends the
// process with a message.
LineSet lineset_create(int count);

// A random scribble: x1, y1, x2, y2 drawn in that order per segment, x in 0..511, y in 0..287.
void lineset_random(LineSet set);

// Copies set.count segments from the drawing; segments past the drawing's capacity are zero.
void lineset_load(LineSet set, const LineDrawing& drawing);

// out = a * f + b * (1 - f) per coordinate, truncated toward zero; f outside 0..1
// extrapolates. Only segments all three sets hold are written.
void lineset_lerp(LineSet out, LineSet a, LineSet b, float f);

// Draws every segment twice, the second copy one pixel to the right, so lines are two
// pixels wide. dst is a viewport-sized image; nothing is written outside it.
void lineset_draw(Image dst, LineSet set, uint32_t colour);
