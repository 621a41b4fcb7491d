// Unclipped reference fillers and lines written straight from the scanline descriptions, with
// plain int arithmetic and no bounds: tests draw them into a canvas larger than the frame and
// compare the frame's pixels with the clipped routines; the benchmark measures clipping cost
// against them. Coordinates must stay small enough that nothing overflows.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// A buffer with `margin` spare pixels on every side of a width x height frame.
struct Canvas {
  int width, height, margin, pitch;
  std::vector<uint32_t> pixels;
  Canvas(int w, int h, int m, uint32_t fill)
      : width(w), height(h), margin(m), pitch(w + 2 * m),
        pixels(static_cast<size_t>(w + 2 * m) * (h + 2 * m), fill) {}
  uint32_t& at(int x, int y) { return pixels[(y + margin) * pitch + x + margin]; }
};

// The affine scanline scheme: plot(x, y, u >> 16, v >> 16) for every pixel of every span.
template <typename Plot>
void reference_affine(int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2,
                      int y2, int u2, int v2, Plot plot) {
  struct V {
    int x, y, u, v;
  } a{x0, y0, u0, v0}, b{x1, y1, u1, v1}, c{x2, y2, u2, v2};
  if (a.y > b.y) std::swap(a, b);
  if (a.y > c.y) std::swap(a, c);
  if (b.y > c.y) std::swap(b, c);
  auto gradient = [](int delta, int rows) { return rows == 0 ? 0 : (delta << 16) / rows; };
  const int dx02 = gradient(c.x - a.x, c.y - a.y), du02 = gradient(c.u - a.u, c.y - a.y),
            dv02 = gradient(c.v - a.v, c.y - a.y);
  int lx = a.x << 16, lu = a.u << 16, lv = a.v << 16;
  auto row = [&](int y, int sx, int su, int sv) {
    const int xa = lx >> 16, xb = sx >> 16;
    const bool long_left = xa < xb;
    const int xl = long_left ? xa : xb, xr = long_left ? xb : xa;
    int u = long_left ? lu : su, v = long_left ? lv : sv;
    const int du = xr == xl ? 0 : ((long_left ? su : lu) - u) / (xr - xl);
    const int dv = xr == xl ? 0 : ((long_left ? sv : lv) - v) / (xr - xl);
    for (int x = xl; x < xr; ++x, u += du, v += dv) plot(x, y, u >> 16, v >> 16);
  };
  auto half = [&](int top, int bottom, V from, V to) {
    const int rows = to.y - from.y;
    const int dx = gradient(to.x - from.x, rows), du = gradient(to.u - from.u, rows),
              dv = gradient(to.v - from.v, rows);
    int sx = from.x << 16, su = from.u << 16, sv = from.v << 16;
    for (int y = top; y < bottom; ++y) {
      row(y, sx, su, sv);
      lx += dx02, lu += du02, lv += dv02;
      sx += dx, su += du, sv += dv;
    }
  };
  half(a.y, b.y, a, b);
  half(b.y, c.y, b, c);
}
