#include "image/lineset.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/rand15.h"
#include "raster/line.h"

LineSet lineset_create(int count) {
  if (count < 0) {
    std::fprintf(stderr, "lineset_create: invalid segment count %d\n", count);
    std::exit(1);
  }
  LineSet set;
  set.count = count;
  set.lines = new (std::nothrow) LineSegment[count > 0 ? count : 1];
  if (set.lines == nullptr) {
    std::fprintf(stderr, "lineset_create: out of memory for %d segments\n", count);
    std::exit(1);
  }
  return set;
}

void lineset_random(LineSet set) {
  for (int k = 0; k < set.count; ++k) {
    LineSegment& line = set.lines[k];
    line.x1 = rand15() % FRAME_WIDTH;
    line.y1 = rand15() % FRAME_HEIGHT;
    line.x2 = rand15() % FRAME_WIDTH;
    line.y2 = rand15() % FRAME_HEIGHT;
  }
}

// A set longer than the table reads zeros past it, as if the table went on empty, instead
// of reading past the drawing.
void lineset_load(LineSet set, const LineDrawing& drawing) {
  const int stored = std::min(set.count, LINE_DRAWING_CAPACITY);
  std::copy(drawing.segments, drawing.segments + stored, set.lines);
  std::fill(set.lines + stored, set.lines + set.count, LineSegment{});
}

// Float blend per coordinate with g = 1 - f taken once; the float-to-int conversion truncates
// toward zero, so 10.5 gives 10 and -0.5 gives 0. Sets shorter than `out` limit the segments
// written, so no set is read past its end.
void lineset_lerp(LineSet out, LineSet a, LineSet b, float f) {
  const float g = 1.0f - f;
  const auto blend = [f, g](int32_t from_a, int32_t from_b) {
    return static_cast<int32_t>(static_cast<float>(from_a) * f + static_cast<float>(from_b) * g);
  };
  const int count = std::min({out.count, a.count, b.count});
  for (int k = 0; k < count; ++k) {
    const LineSegment& p = a.lines[k];
    const LineSegment& q = b.lines[k];
    out.lines[k] = {blend(p.x1, q.x1), blend(p.y1, q.y1), blend(p.x2, q.x2), blend(p.y2, q.y2)};
  }
}

// The second line is the first moved one column right. A segment touching column 511 sends
// it to column 512, which on a 512-wide image is the next row's first pixel (past the buffer
// on the last row); draw_line writes nothing outside the viewport, so those pixels are
// dropped and the line is one pixel wide there.
void lineset_draw(Image dst, LineSet set, uint32_t colour) {
  for (int k = 0; k < set.count; ++k) {
    const LineSegment& line = set.lines[k];
    draw_line(dst.pixels, line.x1, line.y1, line.x2, line.y2, colour);
    draw_line(dst.pixels, line.x1 + 1, line.y1, line.x2 + 1, line.y2, colour);
  }
}
