// The perspective-correct filler of the metaballs and the scene script: 1/z, u/z and v/z are
// planes over the screen; u and v are divided out at the ends of every 256-pixel piece of a
// span and stepped linearly in between.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/fixed16.h"
#include "raster/triangle.h"
#include "raster/viewport.h"

namespace {

// Row shift of the texel index, 16 - log2(texture width). A call with a width that is not a
// power of two from 2 to 512 keeps the shift of the call before; before any call it is 8,
// the 256-texel width the show always passes.
int texel_shift = 8;

// Vertices farther than this from the origin draw nothing: rows above the frame are stepped
// one by one, and no triangle the show draws comes near this size.
constexpr float COORDINATE_LIMIT = 65536.0f;

// Float to int32 truncating toward zero; NaN and values beyond the int32 range, whose plain
// conversion is undefined, become the nearest end of the range (NaN the lower end).
int32_t trunc_to_int(float value) {
  if (!(value >= -2147483648.0f)) return INT32_MIN;
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// The three planes a vertex or an edge carries: w = 1/z, u * w and v * w.
struct Planes {
  float w, uw, vw;
  Planes operator+(const Planes& o) const { return {w + o.w, uw + o.uw, vw + o.vw}; }
  Planes operator*(float s) const { return {w * s, uw * s, vw * s}; }
};

struct PerspVertex {
  float x, y;  // pixel centre: the given position + 0.5
  Planes q;
};

// fixed16 texture coordinates at a point of the span: 65536 / w times u * w and v * w.
struct TexPoint {
  fixed16 u, v;
};

TexPoint divide(const Planes& q) {
  const float scale = 65536.0f / q.w;
  return {trunc_to_int(scale * q.uw), trunc_to_int(scale * q.vw)};
}

// What one span needs besides its own position: the horizontal plane gradients, the
// texture, the colour scales and the visible columns.
struct SpanSetup {
  uint32_t* dest;
  const uint32_t* tex;
  int shift;
  int32_t red, green, blue;  // 0..256
  Planes ddx, ddx256;
  int32_t width;  // visible columns 0 .. width - 1
};

// Fills the visible pixels of one piece of `count` pixels starting at column `x`, stepping
// fixed16 u and v by du and dv from the piece's first pixel.
void fill_piece(const SpanSetup& s, uint32_t* row, int64_t x, int32_t count, TexPoint start,
                int32_t du, int32_t dv) {
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t end = std::min<int64_t>(x + count, s.width);
  const auto skipped = static_cast<uint32_t>(first - x);
  auto u = static_cast<uint32_t>(start.u) + skipped * static_cast<uint32_t>(du);
  auto v = static_cast<uint32_t>(start.v) + skipped * static_cast<uint32_t>(dv);
  for (int64_t i = first; i < end; ++i) {
    const uint32_t texel = s.tex[((v & 0xFF0000) >> s.shift) + ((u >> 16) & 255)];
    const uint32_t red = ((texel >> 16 & 255) * s.red) >> 8;
    const uint32_t green = ((texel >> 8 & 255) * s.green) >> 8;
    const uint32_t blue = ((texel & 255) * s.blue) >> 8;
    row[i] = red << 16 | green << 8 | blue;
    u += static_cast<uint32_t>(du);
    v += static_cast<uint32_t>(dv);
  }
}

// Draws one span from x_left to x_right with the left edge's planes `left`. The 256-pixel
// pieces stay anchored at the span's true left end: pieces wholly left of column 0 only
// advance the planes (the same float additions as when drawing them), and nothing is
// divided until the first visible piece.
void draw_span(const SpanSetup& s, uint32_t* row, float x_left, float x_right, Planes left) {
  const int32_t x = trunc_to_int(x_left);
  int64_t remaining = static_cast<int64_t>(trunc_to_int(x_right)) - x;
  if (remaining <= 0 || x >= s.width || static_cast<int64_t>(x) + remaining <= 0) return;
  const float prestep = 1.0f - (x_left - static_cast<float>(x));
  Planes q = left + s.ddx * prestep;
  int64_t piece_x = x;
  bool have_start = false;
  TexPoint start{};
  while (remaining >= 256 && piece_x < s.width) {
    const bool visible = piece_x + 256 > 0;
    if (visible && !have_start) {
      start = divide(q);
      have_start = true;
    }
    q = q + s.ddx256;
    if (visible) {
      const TexPoint end = divide(q);
      fill_piece(s, row, piece_x, 256, start,
                 static_cast<int32_t>(static_cast<uint32_t>(end.u) - start.u) >> 8,
                 static_cast<int32_t>(static_cast<uint32_t>(end.v) - start.v) >> 8);
      start = end;
    }
    piece_x += 256;
    remaining -= 256;
  }
  if (remaining == 0 || piece_x >= s.width) return;
  if (!have_start) start = divide(q);
  const TexPoint end = divide(q + s.ddx * static_cast<float>(remaining));
  const auto n = static_cast<int32_t>(remaining);
  fill_piece(s, row, piece_x, n, start,
             static_cast<int32_t>(static_cast<uint32_t>(end.u) - start.u) / n,
             static_cast<int32_t>(static_cast<uint32_t>(end.v) - start.v) / n);
}

bool finite_vertex(const PerspVertex& p) {
  return std::isfinite(p.q.w) && std::isfinite(p.q.uw) && std::isfinite(p.q.vw) &&
         std::fabs(p.x) <= COORDINATE_LIMIT && std::fabs(p.y) <= COORDINATE_LIMIT;
}

PerspVertex persp_vertex(float x, float y, float z, float u, float v) {
  const float w = 1.0f / z;
  return {x + 0.5f, y + 0.5f, {w, u * w, v * w}};
}

// 16 - log2(width) for the powers of two from 2 to 512, else 0.
int shift_for_width(int width) {
  for (int shift = 15, w = 2; w <= 512; --shift, w *= 2) {
    if (width == w) return shift;
  }
  return 0;
}

}  // namespace

// Rows are clipped to the viewport's height and spans to its width; rows above the frame are
// stepped without drawing so that every float sum matches the unclipped walk. A vertex whose
// 1/z, u/z or v/z is not finite (z = 0 among them), or that lies beyond COORDINATE_LIMIT,
// draws nothing. Colour scales are held to 0..256.
void draw_triangle_tex_persp(uint32_t* dest, float x0, float y0, float z0, float u0, float v0,
                             float x1, float y1, float z1, float u1, float v1, float x2, float y2,
                             float z2, float u2, float v2, const uint32_t* tex, int tex_width,
                             int red_scale, int green_scale, int blue_scale) {
  const int32_t width = viewport.width;
  const int32_t height = viewport.height;
  if (dest == nullptr || tex == nullptr || width <= 0 || height <= 0) return;
  PerspVertex a = persp_vertex(x0, y0, z0, u0, v0);
  PerspVertex b = persp_vertex(x1, y1, z1, u1, v1);
  PerspVertex c = persp_vertex(x2, y2, z2, u2, v2);
  if (!finite_vertex(a) || !finite_vertex(b) || !finite_vertex(c)) return;

  if (a.y > b.y) std::swap(a, b);
  if (a.y > c.y) std::swap(a, c);
  if (b.y > c.y) std::swap(b, c);
  const auto row0 = static_cast<int32_t>(a.y);
  const auto row1 = static_cast<int32_t>(b.y);
  const auto row2 = static_cast<int32_t>(c.y);
  if (row0 == row1 && row1 == row2) return;
  const auto col0 = static_cast<int32_t>(a.x);
  if (col0 == static_cast<int32_t>(b.x) && col0 == static_cast<int32_t>(c.x)) return;

  // Plane gradients across and down the screen.
  const float d = (c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y);
  if (d == 0.0f) return;
  auto ddx = [&](float q0, float q1, float q2) {
    return ((b.y - a.y) * (q2 - q0) - (c.y - a.y) * (q1 - q0)) / d;
  };
  auto ddy = [&](float q0, float q1, float q2) {
    return ((c.x - a.x) * (q1 - q0) - (b.x - a.x) * (q2 - q0)) / d;
  };
  const Planes plane_dx{ddx(a.q.w, b.q.w, c.q.w), ddx(a.q.uw, b.q.uw, c.q.uw),
                        ddx(a.q.vw, b.q.vw, c.q.vw)};
  const Planes plane_dy{ddy(a.q.w, b.q.w, c.q.w), ddy(a.q.uw, b.q.uw, c.q.uw),
                        ddy(a.q.vw, b.q.vw, c.q.vw)};

  if (const int shift = shift_for_width(tex_width); shift != 0) texel_shift = shift;
  const SpanSetup setup{dest,
                        tex,
                        texel_shift,
                        std::clamp(red_scale, 0, 256),
                        std::clamp(green_scale, 0, 256),
                        std::clamp(blue_scale, 0, 256),
                        plane_dx,
                        plane_dx * 256.0f,
                        width};

  // Edge slopes (0 for an edge without height) and the row presteps.
  const float slope01 = a.y < b.y ? (b.x - a.x) / (b.y - a.y) : 0.0f;
  const float slope02 = (c.x - a.x) / (c.y - a.y);
  const float slope12 = b.y < c.y ? (c.x - b.x) / (c.y - b.y) : 0.0f;
  const float prestep0 = 1.0f - (a.y - static_cast<float>(row0));
  const float prestep1 = 1.0f - (b.y - static_cast<float>(row1));
  bool long_right;
  if (c.y != b.y && a.y != b.y) {
    long_right = slope02 > slope01;
  } else if (a.y == b.y) {
    long_right = b.x < a.x;
  } else {
    long_right = c.x > b.x;
  }

  // The left edge carries the planes, stepping by dq/dy + slope * dq/dx per row.
  const float long_x = a.x + slope02 * prestep0;
  const float upper_x = a.x + slope01 * prestep0;
  float x_left = long_right ? upper_x : long_x;
  float x_right = long_right ? long_x : upper_x;
  float slope_left = long_right ? slope01 : slope02;
  float slope_right = long_right ? slope02 : slope01;
  Planes left_step = plane_dy + plane_dx * slope_left;
  Planes left = a.q + left_step * prestep0;

  for (int32_t y = row0; y < row2 && y < height; ++y) {
    if (y == row1) {
      const float lower_x = b.x + slope12 * prestep1;
      if (long_right) {
        x_left = lower_x;
        slope_left = slope12;
        left_step = plane_dy + plane_dx * slope12;
        left = b.q + left_step * prestep1;
      } else {
        x_right = lower_x;
        slope_right = slope12;
      }
    }
    if (y >= 0) draw_span(setup, dest + static_cast<int64_t>(y) * width, x_left, x_right, left);
    x_left += slope_left;
    x_right += slope_right;
    left = left + left_step;
  }
}
