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
      : width(w),
        height(h),
        margin(m),
        pitch(w + 2 * m),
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

// The perspective filler's walk in plain floats: plot(x, y, u, v) with fixed16 u and v for
// every pixel of every span, in the same order of float operations as its description.
template <typename Plot>
void reference_persp(const float (&vertex)[3][5], Plot plot) {  // x, y, z, u, v
  struct V {
    float x, y, w, uw, vw;
  } p[3];
  for (int i = 0; i < 3; ++i) {
    const float w = 1.0f / vertex[i][2];
    p[i] = {vertex[i][0] + 0.5f, vertex[i][1] + 0.5f, w, vertex[i][3] * w, vertex[i][4] * w};
  }
  if (p[0].y > p[1].y) std::swap(p[0], p[1]);
  if (p[0].y > p[2].y) std::swap(p[0], p[2]);
  if (p[1].y > p[2].y) std::swap(p[1], p[2]);
  const int y0 = int(p[0].y), y1 = int(p[1].y), y2 = int(p[2].y);
  if ((y0 == y1 && y1 == y2) || (int(p[0].x) == int(p[1].x) && int(p[1].x) == int(p[2].x))) return;
  const float d = (p[2].x - p[0].x) * (p[1].y - p[0].y) - (p[1].x - p[0].x) * (p[2].y - p[0].y);
  if (d == 0.0f) return;
  float dx[3], dy[3], q[3][3];
  for (int i = 0; i < 3; ++i) {
    q[i][0] = p[i].w, q[i][1] = p[i].uw, q[i][2] = p[i].vw;
  }
  for (int k = 0; k < 3; ++k) {
    dx[k] = ((p[1].y - p[0].y) * (q[2][k] - q[0][k]) - (p[2].y - p[0].y) * (q[1][k] - q[0][k])) / d;
    dy[k] = ((p[2].x - p[0].x) * (q[1][k] - q[0][k]) - (p[1].x - p[0].x) * (q[2][k] - q[0][k])) / d;
  }
  const float s01 = p[0].y < p[1].y ? (p[1].x - p[0].x) / (p[1].y - p[0].y) : 0.0f;
  const float s02 = (p[2].x - p[0].x) / (p[2].y - p[0].y);
  const float s12 = p[1].y < p[2].y ? (p[2].x - p[1].x) / (p[2].y - p[1].y) : 0.0f;
  const float pre0 = 1.0f - (p[0].y - float(y0)), pre1 = 1.0f - (p[1].y - float(y1));
  bool long_right;
  if (p[2].y != p[1].y && p[0].y != p[1].y) {
    long_right = s02 > s01;
  } else if (p[0].y == p[1].y) {
    long_right = p[1].x < p[0].x;
  } else {
    long_right = p[2].x > p[1].x;
  }
  float xl = p[0].x + (long_right ? s01 : s02) * pre0;
  float xr = p[0].x + (long_right ? s02 : s01) * pre0;
  float sl = long_right ? s01 : s02, sr = long_right ? s02 : s01;
  float ql[3], qs[3];
  for (int k = 0; k < 3; ++k) {
    qs[k] = dy[k] + sl * dx[k];
    ql[k] = q[0][k] + pre0 * qs[k];
  }
  for (int y = y0; y < y2; ++y) {
    if (y == y1) {
      if (long_right) {
        xl = p[1].x + s12 * pre1, sl = s12;
        for (int k = 0; k < 3; ++k) {
          qs[k] = dy[k] + s12 * dx[k];
          ql[k] = q[1][k] + pre1 * qs[k];
        }
      } else {
        xr = p[1].x + s12 * pre1, sr = s12;
      }
    }
    const int x0 = int(xl);
    int n = int(xr) - x0;
    const float r = 1.0f - (xl - float(x0));
    float w = ql[0] + r * dx[0], uw = ql[1] + r * dx[1], vw = ql[2] + r * dx[2];
    int u = int(65536.0f / w * uw), v = int(65536.0f / w * vw);
    int x = x0;
    for (; n >= 256; n -= 256) {
      w += 256.0f * dx[0], uw += 256.0f * dx[1], vw += 256.0f * dx[2];
      const int ue = int(65536.0f / w * uw), ve = int(65536.0f / w * vw);
      const int du = (ue - u) >> 8, dv = (ve - v) >> 8;
      for (int i = 0; i < 256; ++i, ++x) plot(x, y, u + i * du, v + i * dv);
      u = ue, v = ve;
    }
    if (n > 0) {
      const float we = w + float(n) * dx[0], uwe = uw + float(n) * dx[1],
                  vwe = vw + float(n) * dx[2];
      const int du = (int(65536.0f / we * uwe) - u) / n, dv = (int(65536.0f / we * vwe) - v) / n;
      for (int i = 0; i < n; ++i, ++x) plot(x, y, u + i * du, v + i * dv);
    }
    xl += sl, xr += sr;
    for (int k = 0; k < 3; ++k) ql[k] += qs[k];
  }
}
