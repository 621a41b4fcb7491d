// The two affine fillers without shading: the wrapping one for meshes and grids and the
// plain one for whole-viewport texture triangles. Both run one scanline routine,
// parameterised by how a texel is fetched.
#include <algorithm>
#include <cstdint>

#include "raster/triangle.h"
#include "raster/triangle_edges.h"
#include "raster/viewport.h"

namespace {

// Texel at integer (u, v) with no masking: the span has been checked to stay inside.
struct PlainFetch {
  const uint32_t* pixels;
  int32_t width;
  uint32_t operator()(int32_t u, int32_t v) const { return pixels[v * width + u]; }
};

// Texel at integer (u, v) held to the texture's edges, for spans that would leave it.
struct ClampedFetch {
  const uint32_t* pixels;
  int32_t width, rows;
  uint32_t operator()(int32_t u, int32_t v) const {
    return pixels[std::clamp(v, 0, rows - 1) * width + std::clamp(u, 0, width - 1)];
  }
};

// Writes `count` texels, stepping fixed16 u and v by du and dv per pixel.
template <typename Fetch>
inline void fill_span(uint32_t* out, int32_t count, uint32_t u, uint32_t v, uint32_t du,
                      uint32_t dv, Fetch fetch) {
  for (int32_t i = 0; i < count; ++i) {
    out[i] = fetch(fixed16_floor(u), fixed16_floor(v));
    u += du;
    v += dv;
  }
}

// The scanline scheme of the affine fillers, clipped to the destination (rows of
// viewport.width pixels, dest.count / viewport.width of them). Each visible span goes to
// fill(out, count, u, v, du, dv) with fixed16 u and v at its first visible pixel.
template <typename Fill>
void draw_affine(Image dest, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1, int x2,
                 int y2, int u2, int v2, Fill fill) {
  const int32_t width = viewport.width;
  if (width <= 0 || dest.pixels == nullptr || dest.count < width) return;
  walk_triangle_edges<3>({y0, {x0, u0, v0}}, {y1, {x1, u1, v1}}, {y2, {x2, u2, v2}},
                         dest.count / width,
                         [&](int32_t y, const uint32_t* long_edge, const uint32_t* short_edge) {
                           EdgeSpan span;
                           if (!edge_span(long_edge, short_edge, width, span)) return;
                           // One division per attribute and row; the difference wraps as the 32-bit
                           // one does.
                           const auto du = static_cast<uint32_t>(divide_truncating(
                               static_cast<int32_t>(span.right[1] - span.left[1]), span.run));
                           const auto dv = static_cast<uint32_t>(divide_truncating(
                               static_cast<int32_t>(span.right[2] - span.left[2]), span.run));
                           const SpanColumns& columns = span.columns;
                           const auto skipped = static_cast<uint32_t>(columns.skipped);
                           fill(dest.pixels + static_cast<int64_t>(y) * width + columns.first,
                                columns.end - columns.first, span.left[1] + skipped * du,
                                span.left[2] + skipped * dv, du, dv);
                         });
}

// True when every fixed16 value start + i * step, i < count, has its integer part in
// 0 .. limit - 1. Exact in 64 bits: ends inside the range mean no value between them wrapped.
bool run_inside(uint32_t start, uint32_t step, int32_t count, int32_t limit) {
  const int64_t first = static_cast<int32_t>(start);
  const int64_t last = first + static_cast<int64_t>(count - 1) * static_cast<int32_t>(step);
  const int64_t bound = static_cast<int64_t>(limit) << 16;
  return std::min(first, last) >= 0 && std::max(first, last) < bound;
}

}  // namespace

void draw_triangle_tex_wrap(Image dest, int x0, int y0, int u0, int v0, int x1, int y1, int u1,
                            int v1, int x2, int y2, int u2, int v2, Image tex) {
  if (!texture_usable(tex)) return;
  const WrapFetch fetch = wrap_fetch(tex);
  draw_affine(dest, x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2,
              [&](uint32_t* out, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
                fill_span(out, count, u, v, du, dv, fetch);
              });
}

// Coordinates that leave the texture are the caller's fault; a span that would read outside
// is drawn with its texels held to the texture's edges instead of reading past the buffer.
void draw_triangle_tex(Image dest, int x0, int y0, int u0, int v0, int x1, int y1, int u1, int v1,
                       int x2, int y2, int u2, int v2, Image tex) {
  if (!texture_usable(tex)) return;
  const int32_t rows = tex.count / tex.width;
  const PlainFetch plain{tex.pixels, tex.width};
  const ClampedFetch clamped{tex.pixels, tex.width, rows};
  draw_affine(dest, x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2,
              [&](uint32_t* out, int32_t count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
                if (run_inside(u, du, count, tex.width) && run_inside(v, dv, count, rows)) {
                  fill_span(out, count, u, v, du, dv, plain);
                } else {
                  fill_span(out, count, u, v, du, dv, clamped);
                }
              });
}
