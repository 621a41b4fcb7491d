// Edge walking shared by the integer triangle fillers: the vertex sort, the 16.16 edge
// gradients and the row loop, clipped to the rows of the destination.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/image.h"
#include "raster/fast_divide.h"

// A vertex of an integer filler: its row and the attributes the edges carry (attr[0] is x).
template <int N>
struct EdgeVertex {
  int32_t y;
  int32_t attr[N];
};

// An integer as fixed16. The arithmetic of the edges runs in uint32 so that it wraps modulo
// 2^32 exactly as the 32-bit shifts and adds of the scanline scheme do.
inline uint32_t to_fixed16(int32_t value) { return static_cast<uint32_t>(value) << 16; }

// Integer part of a fixed16 edge value (arithmetic shift).
inline int32_t fixed16_floor(uint32_t value) { return static_cast<int32_t>(value) >> 16; }

// ((a1 - a0) << 16) / rows, truncating toward zero, 0 for an edge without rows. The row count
// is positive and may exceed 32 bits, so neither a wide vertex spread nor INT32_MIN / -1 can
// trap; the usual counts take the cheaper 32-bit division.
inline uint32_t edge_gradient(int32_t a0, int32_t a1, int64_t rows) {
  if (rows == 0) return 0;
  const auto delta =
      static_cast<int32_t>((static_cast<uint32_t>(a1) - static_cast<uint32_t>(a0)) << 16);
  if (rows <= INT32_MAX) {
    return static_cast<uint32_t>(divide_truncating(delta, static_cast<int32_t>(rows)));
  }
  return static_cast<uint32_t>(static_cast<int32_t>(delta / rows));
}

// Sorts the vertices by y (three strict compare-and-swaps, so equal rows keep their order),
// then calls span(y, long_edge, short_edge) for rows y0 .. y2 - 1 that fall in 0 .. row_end - 1:
// the long edge runs 0->2, the short edge 0->1 above y1 and 1->2 from y1 on, each holding
// fixed16 attributes. Rows above 0 are skipped by advancing an edge by gradient * rows, which
// in wrapping 32-bit arithmetic equals the repeated per-row additions bit for bit.
template <int N, typename Span>
void walk_triangle_edges(EdgeVertex<N> v0, EdgeVertex<N> v1, EdgeVertex<N> v2, int32_t row_end,
                         Span span) {
  if (v0.y > v1.y) std::swap(v0, v1);
  if (v0.y > v2.y) std::swap(v0, v2);
  if (v1.y > v2.y) std::swap(v1, v2);
  const int64_t rows02 = static_cast<int64_t>(v2.y) - v0.y;
  const int64_t rows01 = static_cast<int64_t>(v1.y) - v0.y;
  const int64_t rows12 = static_cast<int64_t>(v2.y) - v1.y;
  uint32_t step02[N], step01[N], step12[N];
  for (int i = 0; i < N; ++i) {
    step02[i] = edge_gradient(v0.attr[i], v2.attr[i], rows02);
    step01[i] = edge_gradient(v0.attr[i], v1.attr[i], rows01);
    step12[i] = edge_gradient(v1.attr[i], v2.attr[i], rows12);
  }

  uint32_t long_edge[N], short_edge[N];
  const int64_t upper_top = std::max<int64_t>(v0.y, 0);
  const int64_t upper_end = std::min<int64_t>(v1.y, row_end);
  if (upper_top < upper_end) {
    const auto skipped = static_cast<uint32_t>(upper_top - v0.y);
    for (int i = 0; i < N; ++i) {
      long_edge[i] = to_fixed16(v0.attr[i]) + skipped * step02[i];
      short_edge[i] = to_fixed16(v0.attr[i]) + skipped * step01[i];
    }
    for (int64_t y = upper_top; y < upper_end; ++y) {
      span(static_cast<int32_t>(y), long_edge, short_edge);
      for (int i = 0; i < N; ++i) {
        long_edge[i] += step02[i];
        short_edge[i] += step01[i];
      }
    }
  }

  const int64_t lower_top = std::max<int64_t>(v1.y, 0);
  const int64_t lower_end = std::min<int64_t>(v2.y, row_end);
  if (lower_top < lower_end) {
    const auto long_skipped = static_cast<uint32_t>(lower_top - v0.y);
    const auto short_skipped = static_cast<uint32_t>(lower_top - v1.y);
    for (int i = 0; i < N; ++i) {
      long_edge[i] = to_fixed16(v0.attr[i]) + long_skipped * step02[i];
      short_edge[i] = to_fixed16(v1.attr[i]) + short_skipped * step12[i];
    }
    for (int64_t y = lower_top; y < lower_end; ++y) {
      span(static_cast<int32_t>(y), long_edge, short_edge);
      for (int i = 0; i < N; ++i) {
        long_edge[i] += step02[i];
        short_edge[i] += step12[i];
      }
    }
  }
}

// The columns of a span clipped to 0 .. width - 1: `first` and `end` bound the pixels to
// write and `skipped` counts the pixels of the span left of column 0.
struct SpanColumns {
  int32_t first, end, skipped;
};

// Clips the span xl .. xr - 1 to the destination width; false when nothing is visible.
inline bool clip_span(int32_t xl, int32_t xr, int32_t width, SpanColumns& columns) {
  columns.first = std::max(xl, 0);
  columns.end = std::min(xr, width);
  columns.skipped = columns.first - xl;
  return columns.first < columns.end;
}

// One row's span between its two edges (attribute 0 is x): the edge on the left and the one on
// the right, the run from the left column to the right one (which is not drawn), and the
// columns clipped to 0 .. width - 1.
struct EdgeSpan {
  const uint32_t* left;
  const uint32_t* right;
  int32_t run;
  SpanColumns columns;
};

// False when the row draws no visible pixel.
inline bool edge_span(const uint32_t* long_edge, const uint32_t* short_edge, int32_t width,
                      EdgeSpan& span) {
  const int32_t xa = fixed16_floor(long_edge[0]);
  const int32_t xb = fixed16_floor(short_edge[0]);
  if (xa == xb) return false;
  span.left = xa < xb ? long_edge : short_edge;
  span.right = xa < xb ? short_edge : long_edge;
  const int32_t xl = std::min(xa, xb);
  const int32_t xr = std::max(xa, xb);
  span.run = xr - xl;
  return clip_span(xl, xr, width, span.columns);
}

// True when a texture holds width x height texels that a fetch may address.
inline bool texture_usable(Image tex) {
  return tex.pixels != nullptr && tex.width > 0 && tex.height > 0 &&
         static_cast<int64_t>(tex.width) * tex.height <= tex.count;
}

// Texel at integer (u, v), both masked with the texture's size - 1. For power-of-two sizes
// that wraps; for any other size the masks still keep the index inside width x height.
struct WrapFetch {
  const uint32_t* pixels;
  int32_t width_mask, height_mask, width;
  uint32_t operator()(int32_t u, int32_t v) const {
    return pixels[width * (v & height_mask) + (u & width_mask)];
  }
};

inline WrapFetch wrap_fetch(Image tex) {
  return {tex.pixels, tex.width - 1, tex.height - 1, tex.width};
}
