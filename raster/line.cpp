#include "raster/line.h"

#include <algorithm>
#include <cstdint>

#include "raster/viewport.h"

ClipRect clip_rect;

void set_clip_rect(int xmin, int xmax, int ymax, int ymin) {
  clip_rect.xmin = xmin;
  clip_rect.xmax = xmax;
  clip_rect.ymin = ymin;
  clip_rect.ymax = ymax;
}

namespace {

// One Bresenham run in major/minor terms: `count` steps along the major axis from m0 in
// direction sm, the minor coordinate moving by sn whenever the error reaches dm.
struct LineRun {
  int64_t m0, n0;       // start point, major and minor coordinate
  uint64_t dm, dn;      // |major delta| >= |minor delta|; dm is 0 only for a zero-length line
  int sm, sn;           // directions, +1 or -1
  int64_t count;        // max(dm, 1) steps
  int64_t major_limit;  // the frame's extent along each axis
  int64_t minor_limit;
};

// Visits only the steps whose major coordinate lies inside the frame, entering the run with
// the error and minor position the accumulator would hold there: after j steps the error is
// j * dn mod dm and the minor axis has moved j * dn / dm times. Pixels whose minor coordinate
// lies outside are skipped; once the minor coordinate has left on the far side the run ends.
template <typename Plot>
void step_run(const LineRun& run, Plot plot) {
  int64_t first = 0;
  int64_t last = run.count - 1;
  if (run.sm > 0) {
    first = std::max(first, -run.m0);
    last = std::min(last, run.major_limit - 1 - run.m0);
  } else {
    first = std::max(first, run.m0 - (run.major_limit - 1));
    last = std::min(last, run.m0);
  }
  if (first > last) return;

  // Counts below 2^32 and deltas below 2^32 keep the product inside 64 bits.
  const uint64_t skipped = static_cast<uint64_t>(first);
  uint64_t err = run.dm == 0 ? 0 : skipped * run.dn % run.dm;
  int64_t n = run.n0 + (run.dm == 0 ? 0 : run.sn * static_cast<int64_t>(skipped * run.dn / run.dm));
  int64_t m = run.m0 + run.sm * first;
  for (int64_t k = first; k <= last; ++k) {
    err += run.dn;
    if (err >= run.dm) {
      err -= run.dm;
      n += run.sn;
    }
    if (n >= 0 && n < run.minor_limit) {
      plot(m, n);
    } else if ((run.sn > 0) == (n >= run.minor_limit)) {
      break;
    }
    m += run.sm;
  }
}

// Outcode of a point against clip_rect: 1 above, 2 below, 4 left, 8 right.
int outcode(int64_t x, int64_t y) {
  int code = 0;
  if (y < clip_rect.ymin) {
    code |= 1;
  } else if (y > clip_rect.ymax) {
    code |= 2;
  }
  if (x < clip_rect.xmin) {
    code |= 4;
  } else if (x > clip_rect.xmax) {
    code |= 8;
  }
  return code;
}

}  // namespace

// Bresenham with the end point excluded; deltas are taken in 64 bits so that no pair of
// 32-bit end points overflows, and only pixels inside the viewport are written.
void draw_line(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour) {
  const int64_t width = viewport.width;
  const int64_t height = viewport.height;
  const int64_t ddx = static_cast<int64_t>(x1) - x0;
  const int64_t ddy = static_cast<int64_t>(y1) - y0;
  const uint64_t dx = static_cast<uint64_t>(ddx < 0 ? -ddx : ddx);
  const uint64_t dy = static_cast<uint64_t>(ddy < 0 ? -ddy : ddy);
  const int sx = ddx >= 0 ? 1 : -1;
  const int sy = ddy >= 0 ? 1 : -1;
  if (dx > dy) {
    const LineRun run{x0, y0, dx, dy, sx, sy, static_cast<int64_t>(dx), width, height};
    step_run(run, [&](int64_t x, int64_t y) { pixels[y * width + x] = colour; });
  } else {
    // y-major, also for dx = dy and for a zero-length line (one step that moves x).
    const LineRun run{y0,     x0,   dy, dx, sy, sx, std::max<int64_t>(static_cast<int64_t>(dy), 1),
                      height, width};
    step_run(run, [&](int64_t y, int64_t x) { pixels[y * width + x] = colour; });
  }
}

// Cohen-Sutherland against clip_rect with truncating integer intersections. An inverted
// rectangle holds no point, so nothing is drawn (the loop would otherwise never settle).
// A division by a zero delta cannot happen: an end point keeps an outcode bit for an axis
// only while it lies outside on that axis, and if the other end lay at the same coordinate
// it would carry the same bit and the line would already have been rejected.
void draw_line_clipped(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour) {
  if (clip_rect.xmin > clip_rect.xmax || clip_rect.ymin > clip_rect.ymax) return;
  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  int code_a = outcode(ax, ay);
  int code_b = outcode(bx, by);
  while ((code_a | code_b) != 0) {
    if ((code_a & code_b) != 0) return;
    const bool take_a = code_a != 0;
    const int code = take_a ? code_a : code_b;
    int64_t x = 0, y = 0;
    // Deltas of 32-bit ends reach 2^32, so their products are formed in 128 bits; each cut
    // point lies between the two ends and fits 32 bits again.
    if ((code & 3) != 0) {
      y = (code & 1) != 0 ? clip_rect.ymin : clip_rect.ymax;
      x = ax + static_cast<int64_t>(static_cast<__int128>(y - ay) * (bx - ax) / (by - ay));
    }
    if ((code & 12) != 0) {
      x = (code & 4) != 0 ? clip_rect.xmin : clip_rect.xmax;
      y = ay + static_cast<int64_t>(static_cast<__int128>(x - ax) * (by - ay) / (bx - ax));
    }
    if (take_a) {
      ax = x;
      ay = y;
      code_a = outcode(ax, ay);
    } else {
      bx = x;
      by = y;
      code_b = outcode(bx, by);
    }
  }
  draw_line(pixels, static_cast<int>(ax), static_cast<int>(ay), static_cast<int>(bx),
            static_cast<int>(by), colour);
}
