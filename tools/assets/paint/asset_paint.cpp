/*
 * Implements the kit's painting primitives on a float RGBA canvas: colour arithmetic, vertical
 * gradients, and anti-aliased shapes. Each shape visits a clipped bounding box and turns each
 * pixel's signed distance to its edge into coverage for blend, or into a falloff for add_light in
 * glows. Tileable noise hashes lattice points wrapped by a period, smooths between them and sums
 * octaves. Masks hold bare coverage, can be blurred or squeezed, and are laid onto a canvas by
 * paint_mask. rand_unit takes the next value of the shared rand15 generator, so it follows
 * whatever seed was set last.
 */
#include "tools/assets/paint/asset_paint.h"

#include <algorithm>
#include <cmath>

#include "core/rand15.h"

// Each byte of 0xRRGGBB is shifted down and divided by 255, so 0xFF8000 gives r 1, g about 0.502,
// b 0.
Color hex(uint32_t rgb, float a) {
  return {static_cast<float>((rgb >> 16) & 255) / 255.0f,
          static_cast<float>((rgb >> 8) & 255) / 255.0f, static_cast<float>(rgb & 255) / 255.0f, a};
}

// Linear in every channel including alpha; t is not clamped, so values outside 0..1 extrapolate
// past the two colours.
Color mix(Color c0, Color c1, float t) {
  return {c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
          c0.a + (c1.a - c0.a) * t};
}

// Only the colour channels are scaled; alpha is kept, so a darkened colour still blends with the
// same weight.
Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Canvas canvas_make(int width, int height, Color fill) {
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  // Row-major storage of width * height pixels, all set to the fill colour; the product is taken
  // in size_t.
  canvas.px.assign(static_cast<size_t>(width) * height, fill);
  return canvas;
}

Mask mask_make(int width, int height) {
  Mask mask;
  mask.width = width;
  mask.height = height;
  mask.a.assign(static_cast<size_t>(width) * height, 0.0f);
  return mask;
}

// Stops must be sorted by position; a t before the first or after the last stop gets that end's
// colour unchanged. With stops at 0 and 0.5, t 0.25 gives the halfway mix of the two.
Color gradient_at(const std::vector<Stop>& stops, float t) {
  if (t <= stops.front().pos) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].pos) {
      const float span = stops[i].pos - stops[i - 1].pos;
      return mix(stops[i - 1].color, stops[i].color, (t - stops[i - 1].pos) / span);
    }
  }
  return stops.back().color;
}

void paint_gradient_v(Canvas& canvas, const std::vector<Stop>& stops) {
  for (int y = 0; y < canvas.height; ++y) {
    // Each row is sampled at its centre, so on a 100-row canvas row 0 takes t 0.005 and the last
    // row 0.995.
    const Color c = gradient_at(stops, (static_cast<float>(y) + 0.5f) / canvas.height);
    for (int x = 0; x < canvas.width; ++x) canvas.at(x, y) = c;
  }
}

// Straight-alpha "over": the new colour weighted by its alpha, the old by what shows through.
void blend(Canvas& canvas, int x, int y, Color c, float coverage) {
  // Pixels off the canvas are skipped, which lets shapes overhang the edges.
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  const float ca = std::clamp(c.a * coverage, 0.0f, 1.0f);
  // Returning on zero weight also guarantees that out below is positive, so the divisions are
  // defined.
  if (ca <= 0.0f) return;
  Color& d = canvas.at(x, y);
  // keep is how much of the old colour still shows: its alpha times what the new colour leaves
  // uncovered. With ca 0.5 over an opaque pixel, keep is 0.5 and out is 1, an even mix.
  const float keep = d.a * (1.0f - ca);
  const float out = ca + keep;
  // Dividing by out turns the weighted sum back into straight alpha.
  d.r = (c.r * ca + d.r * keep) / out;
  d.g = (c.g * ca + d.g * keep) / out;
  d.b = (c.b * ca + d.b * keep) / out;
  d.a = out;
}

void add_light(Canvas& canvas, int x, int y, Color c, float amount) {
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  Color& d = canvas.at(x, y);
  // Each channel is capped at 1 on its own, so strong light drifts towards white; alpha is left as
  // it was.
  d.r = std::min(1.0f, d.r + c.r * amount);
  d.g = std::min(1.0f, d.g + c.g * amount);
  d.b = std::min(1.0f, d.b + c.b * amount);
}

namespace {

// Visits the pixels of the box around a shape, clipped to the canvas.
template <typename Fn>
void for_box(Canvas& canvas, float x0, float y0, float x1, float y1, Fn fn) {
  // The bounds are floored and ceiled to whole pixels and then clamped; a shape wholly off the
  // canvas leaves the start past the end, and the loops run zero times.
  const int xa = std::max(0, static_cast<int>(std::floor(x0)));
  const int ya = std::max(0, static_cast<int>(std::floor(y0)));
  const int xb = std::min(canvas.width - 1, static_cast<int>(std::ceil(x1)));
  const int yb = std::min(canvas.height - 1, static_cast<int>(std::ceil(y1)));
  for (int y = ya; y <= yb; ++y) {
    // The callback gets the integer pixel for writing and its centre (x + 0.5, y + 0.5) for
    // distance tests.
    for (int x = xa; x <= xb; ++x)
      fn(x, y, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
  }
}

// Coverage of a pixel whose centre lies `d` pixels inside an edge (negative: outside).
float edge_cover(float d, float soft) { return std::clamp(d / soft + 0.5f, 0.0f, 1.0f); }

// The coordinates and the seed are multiplied, combined by xor, then scrambled by alternating
// shifts and multiplies, so neighbouring points give unrelated values; unsigned arithmetic wraps.
uint32_t hash3(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float lattice(int x, int y, int period, uint32_t seed) {
  // Wraps negative coordinates too: -1 with period 8 gives ((-1 % 8) + 8) % 8 = 7, which is what
  // makes the noise repeat.
  const int px = ((x % period) + period) % period;
  const int py = ((y % period) + period) % period;
  // The low 16 bits are scaled to 0..1.
  return static_cast<float>(hash3(px, py, seed) & 0xFFFF) / 65535.0f;
}

}  // namespace

void paint_disc(Canvas& canvas, float cx, float cy, float radius, Color c, float soft) {
  const float m = radius + soft;
  for_box(canvas, cx - m, cy - m, cx + m, cy + m, [&](int x, int y, float fx, float fy) {
    // d is positive inside the circle; edge_cover gives 0.5 on the rim and fades over soft pixels.
    // With radius 10 and soft 1, a pixel centre 10.3 away gets 0.2.
    const float d = radius - std::hypot(fx - cx, fy - cy);
    blend(canvas, x, y, c, edge_cover(d, soft));
  });
}

void paint_ring(Canvas& canvas, float cx, float cy, float radius, float width, Color c) {
  const float m = radius + width;
  for_box(canvas, cx - m, cy - m, cx + m, cy + m, [&](int x, int y, float fx, float fy) {
    // The distance from the ring's centre line is subtracted from half the width. A pixel centre
    // on the radius gets width / 2, and one width / 2 away gets 0, which is coverage 0.5.
    const float d = width * 0.5f - std::fabs(std::hypot(fx - cx, fy - cy) - radius);
    blend(canvas, x, y, c, edge_cover(d, 1.0f));
  });
}

void paint_line(Canvas& canvas, float x0, float y0, float x1, float y1, float width, Color c) {
  const float m = width;
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  // The floor on len2 keeps a zero-length line from dividing by zero; t is then 0 and the stroke
  // becomes a dot of the line's width.
  const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  for_box(canvas, std::min(x0, x1) - m, std::min(y0, y1) - m, std::max(x0, x1) + m,
          std::max(y0, y1) + m, [&](int x, int y, float fx, float fy) {
            // t projects the pixel centre onto the segment and is clamped to its ends, so
            // distances past the ends are measured from the end points and the caps come out
            // round.
            const float t = std::clamp(((fx - x0) * dx + (fy - y0) * dy) / len2, 0.0f, 1.0f);
            const float d = width * 0.5f - std::hypot(fx - x0 - t * dx, fy - y0 - t * dy);
            blend(canvas, x, y, c, edge_cover(d, 1.0f));
          });
}

void paint_round_rect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius,
                      Color c) {
  // hx and hy are the half-sizes of the inner rectangle whose corners are the centres of the
  // rounding arcs.
  const float hx = (x1 - x0) * 0.5f - radius;
  const float hy = (y1 - y0) * 0.5f - radius;
  const float cx = (x0 + x1) * 0.5f;
  const float cy = (y0 + y1) * 0.5f;
  for_box(canvas, x0 - 1, y0 - 1, x1 + 1, y1 + 1, [&](int x, int y, float fx, float fy) {
    // qx and qy are how far the pixel lies beyond that inner rectangle on each axis; their length
    // minus the radius is the signed distance to the rounded outline.
    const float qx = std::max(std::fabs(fx - cx) - hx, 0.0f);
    const float qy = std::max(std::fabs(fy - cy) - hy, 0.0f);
    blend(canvas, x, y, c, edge_cover(radius - std::hypot(qx, qy), 1.0f));
  });
}

void paint_glow(Canvas& canvas, float cx, float cy, float radius, Color c, float amount) {
  // The box reaches three radii, where exp(-9) is about 0.0001 of the peak, so the cut-off is not
  // visible.
  const float m = radius * 3.0f;
  for_box(canvas, cx - m, cy - m, cx + m, cy + m, [&](int x, int y, float fx, float fy) {
    // At one radius the light is amount * exp(-1), about 0.37 of the peak.
    const float d = std::hypot(fx - cx, fy - cy) / radius;
    add_light(canvas, x, y, c, amount * std::exp(-d * d));
  });
}

void paint_vignette(Canvas& canvas, float strength, float power) {
  const float hx = canvas.width * 0.5f;
  const float hy = canvas.height * 0.5f;
  // Normalising by the half diagonal makes d 1 at the corners and 0 at the centre.
  const float half_diagonal = std::hypot(hx, hy);
  for (int y = 0; y < canvas.height; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      const float d = std::hypot(x + 0.5f - hx, y + 0.5f - hy) / half_diagonal;
      Color& p = canvas.at(x, y);
      // k is clamped at 0, so a strength above 1 blacks out the corners rather than inverting
      // them. With strength 0.5 and power 2, a pixel with d 0.5 is scaled by 0.875.
      const float k = std::max(0.0f, 1.0f - strength * std::pow(d, power));
      p.r *= k;
      p.g *= k;
      p.b *= k;
    }
  }
}

// Bilinear blend of the four lattice values with a smoothstep weight.
float tile_noise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  float tx = x - fx;
  float ty = y - fy;
  // Smoothstep 3t² - 2t³ has zero slope at the lattice points, so no creases show along cell
  // borders.
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  const float a = lattice(ix, iy, period, seed);
  const float b = lattice(ix + 1, iy, period, seed);
  const float c = lattice(ix, iy + 1, period, seed);
  const float d = lattice(ix + 1, iy + 1, period, seed);
  // Expanded bilinear form: it gives a at (0, 0), b at (1, 0), c at (0, 1) and d at (1, 1).
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}

float tile_fbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0.0f;
  float weight = 1.0f;
  float total = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    // Each octave gets its own seed so the layers do not line up. Coordinates and period double
    // together, so every octave repeats over the same span.
    sum += weight * tile_noise(x, y, period, seed + static_cast<uint32_t>(i) * 101u);
    total += weight;
    weight *= 0.5f;
    x *= 2.0f;
    y *= 2.0f;
    period *= 2;
  }
  // Dividing by the summed weights keeps the result in 0..1; three octaves weigh 1 + 0.5 + 0.25 =
  // 1.75.
  return sum / total;
}

void mask_blur(Mask& mask, int radius) {
  if (radius <= 0) return;
  std::vector<float> line;
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  // One running-sum pass along a row or a column of n values `step` apart.
  auto pass = [&](size_t start, size_t step, int n) {
    // The copy is needed because the writes below overwrite values the running sum still has to
    // subtract.
    line.assign(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) line[static_cast<size_t>(i)] = mask.a[start + step * i];
    float sum = 0.0f;
    // The first window covers -radius..radius; values beyond the ends count as zero, so coverage
    // fades near the mask's borders.
    for (int i = -radius; i <= radius; ++i) {
      if (i >= 0 && i < n) sum += line[static_cast<size_t>(i)];
    }
    for (int i = 0; i < n; ++i) {
      mask.a[start + step * i] = sum * scale;
      // The window slides one step: the value leaving on the left is subtracted and the one
      // entering on the right added.
      const int out = i - radius;
      const int in = i + radius + 1;
      if (out >= 0) sum -= line[static_cast<size_t>(out)];
      if (in < n) sum += line[static_cast<size_t>(in)];
    }
  };
  // Three rounds of a row pass followed by a column pass.
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < mask.height; ++y) pass(static_cast<size_t>(y) * mask.width, 1, mask.width);
    for (int x = 0; x < mask.width; ++x) pass(static_cast<size_t>(x), mask.width, mask.height);
  }
}

// Box filter: output column x covers source columns [x * k, (x + 1) * k), partial columns
// counted by the part they lie inside.
Mask mask_squeeze(const Mask& mask, int width) {
  Mask out = mask_make(width, mask.height);
  // k is source columns per output column; squeezing 100 to 40 gives 2.5.
  const float k = static_cast<float>(mask.width) / static_cast<float>(width);
  for (int x = 0; x < width; ++x) {
    const float a = x * k;
    const float b = a + k;
    for (int sx = static_cast<int>(a); sx < mask.width && sx < b; ++sx) {
      // The part of source column sx inside [a, b); dividing by k turns the sum into a mean. With
      // k 2.5, output column 1 spans 2.5..5 and takes half of column 2 and all of columns 3 and 4.
      const float part = std::min(b, sx + 1.0f) - std::max(a, static_cast<float>(sx));
      for (int y = 0; y < mask.height; ++y) out.at(x, y) += mask.at(sx, y) * part / k;
    }
  }
  return out;
}

void paint_mask(Canvas& canvas, const Mask& mask, int x, int y, Color c, float opacity) {
  for (int my = 0; my < mask.height; ++my) {
    for (int mx = 0; mx < mask.width; ++mx) {
      const float cover = mask.at(mx, my) * opacity;
      // Zero coverage is skipped; blend drops pixels that the offset puts off the canvas.
      if (cover > 0.0f) blend(canvas, x + mx, y + my, c, cover);
    }
  }
}

// Scaled by RAND15_MAX; save_pictures reseeds the generator before each picture, so draws repeat
// from run to run.
float rand_unit() { return static_cast<float>(rand15()) / static_cast<float>(RAND15_MAX); }
