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

// The shaded filler's scan: the same edges carrying x, z, u, v and s1, each span interpolating
// between the integer parts of its edges; plot(x, y, z, u, v, s) with integer parts.
template <typename Plot>
void reference_shaded(const int (&vertex)[3][6], Plot plot) {  // rows: y, x, z, u, v, s1
  int a = 0, b = 1, c = 2;
  if (vertex[a][0] > vertex[b][0]) std::swap(a, b);
  if (vertex[a][0] > vertex[c][0]) std::swap(a, c);
  if (vertex[b][0] > vertex[c][0]) std::swap(b, c);
  auto gradient = [](int delta, int rows) { return rows == 0 ? 0 : (delta << 16) / rows; };
  int long_edge[5], long_step[5];
  for (int i = 0; i < 5; ++i) {
    long_edge[i] = vertex[a][i + 1] << 16;
    long_step[i] = gradient(vertex[c][i + 1] - vertex[a][i + 1], vertex[c][0] - vertex[a][0]);
  }
  auto half = [&](int from, int to) {
    int edge[5], step[5];
    for (int i = 0; i < 5; ++i) {
      edge[i] = vertex[from][i + 1] << 16;
      step[i] = gradient(vertex[to][i + 1] - vertex[from][i + 1], vertex[to][0] - vertex[from][0]);
    }
    for (int y = vertex[from][0]; y < vertex[to][0]; ++y) {
      const bool long_left = (long_edge[0] >> 16) < (edge[0] >> 16);
      const int* l = long_left ? long_edge : edge;
      const int* r = long_left ? edge : long_edge;
      const int xl = l[0] >> 16, width = (r[0] >> 16) - xl;
      int value[4], delta[4];
      for (int i = 0; i < 4; ++i) {
        value[i] = (l[i + 1] >> 16) << 16;
        delta[i] = width <= 0 ? 0 : (((r[i + 1] >> 16) - (l[i + 1] >> 16)) << 16) / width;
      }
      for (int x = xl; x < xl + width; ++x) {
        plot(x, y, value[0] >> 16, value[1] >> 16, value[2] >> 16, value[3] >> 16);
        for (int i = 0; i < 4; ++i) value[i] += delta[i];
      }
      for (int i = 0; i < 5; ++i) long_edge[i] += long_step[i], edge[i] += step[i];
    }
  };
  half(a, b);
  half(b, c);
}
