// The depth-tested, shaded affine filler of the grid renderer.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "raster/triangle.h"
#include "raster/triangle_edges.h"
#include "raster/viewport.h"

namespace {

// Attribute slots on the edges: x, depth, texture u and v, and the first shade.
enum Slot { X, Z, U, V, SHADE, SLOTS };

// One span attribute: fixed16 value at the left column and its per-pixel step. The span runs
// between the integer parts of the two edges' values: ((right - left) << 16) / width.
struct SpanRamp {
  uint32_t value, step;
};

SpanRamp span_ramp(uint32_t left, uint32_t right, int32_t run) {
  const int32_t l = fixed16_floor(left);
  const int32_t r = fixed16_floor(right);
  const auto delta =
      static_cast<int32_t>((static_cast<uint32_t>(r) - static_cast<uint32_t>(l)) << 16);
  return {to_fixed16(l), static_cast<uint32_t>(divide_truncating(delta, run))};
}

// Each of a texel's blue, green and red bytes lowered by s and floored at 0; alpha becomes 0.
// For s in 0..255 that is one byte-wise saturating subtraction.
inline uint32_t darken(uint32_t texel, int32_t s) {
  if (static_cast<uint32_t>(s) <= 255) {
    const __m128i lowered =
        _mm_subs_epu8(_mm_cvtsi32_si128(static_cast<int>(texel)), _mm_cvtsi32_si128(s * 0x010101));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(lowered)) & 0x00FFFFFF;
  }
  const int32_t r = std::max(static_cast<int32_t>(texel >> 16 & 0xFF) - s, 0);
  const int32_t g = std::max(static_cast<int32_t>(texel >> 8 & 0xFF) - s, 0);
  const int32_t b = std::max(static_cast<int32_t>(texel & 0xFF) - s, 0);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// Columns first .. end - 1 of one row: a pixel is written where its depth cell is empty or
// holds no more than the pixel's depth, which is then stored.
inline void shade_span(uint32_t* out, int32_t* depth, int32_t first, int32_t end, SpanRamp z,
                       SpanRamp u, SpanRamp v, SpanRamp shade, const WrapFetch& fetch) {
  for (int32_t x = first; x < end; ++x) {
    const int32_t pixel_z = fixed16_floor(z.value);
    if (depth[x] == ZBUFFER_EMPTY || pixel_z >= depth[x]) {
      depth[x] = pixel_z;
      out[x] =
          darken(fetch(fixed16_floor(u.value), fixed16_floor(v.value)), fixed16_floor(shade.value));
    }
    z.value += z.step;
    u.value += u.step;
    v.value += v.step;
    shade.value += shade.step;
  }
}

}  // namespace

// Writes a pixel where the depth cell is empty or z >= the cell, storing z there; the texel's
// blue, green and red bytes are each lowered by the shade's integer part and floored at 0.
// Rows are clipped to the destination and to the depth buffer's rows.
void draw_triangle_tex_shaded_z(Image dest, Image tex, const ShadedVertex& a, const ShadedVertex& b,
                                const ShadedVertex& c) {
  const int32_t width = viewport.width;
  if (width <= 0 || dest.pixels == nullptr || dest.count < width || zbuffer.cells == nullptr ||
      !texture_usable(tex)) {
    return;
  }
  const WrapFetch fetch = wrap_fetch(tex);
  const int32_t row_end = std::min(dest.count / width, viewport.height);
  walk_triangle_edges<SLOTS>(
      {a.y, {a.x, a.z, a.u, a.v, a.shade}}, {b.y, {b.x, b.z, b.u, b.v, b.shade}},
      {c.y, {c.x, c.z, c.u, c.v, c.shade}}, row_end,
      [&](int32_t y, const uint32_t* long_edge, const uint32_t* short_edge) {
        EdgeSpan span;
        if (!edge_span(long_edge, short_edge, width, span)) return;
        SpanRamp z = span_ramp(span.left[Z], span.right[Z], span.run);
        SpanRamp u = span_ramp(span.left[U], span.right[U], span.run);
        SpanRamp v = span_ramp(span.left[V], span.right[V], span.run);
        SpanRamp shade = span_ramp(span.left[SHADE], span.right[SHADE], span.run);
        const auto skipped = static_cast<uint32_t>(span.columns.skipped);
        for (SpanRamp* ramp : {&z, &u, &v, &shade}) ramp->value += skipped * ramp->step;
        const int64_t row = static_cast<int64_t>(y) * width;
        shade_span(dest.pixels + row, zbuffer.cells + row, span.columns.first, span.columns.end, z,
                   u, v, shade, fetch);
      });
}
