// Painting helpers of the asset kit: a float RGBA canvas, gradients, soft shapes, glows,
// tileable noise and coverage masks. Everything is deterministic: noise comes from a hash of
// the lattice point and a seed, scattered shapes from rand15 seeded per picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour with straight alpha, channels 0..1.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with the given alpha.
Color hex(uint32_t rgb, float a = 1.0f);
Color mix(Color c0, Color c1, float t);
Color scaled(Color c, float k);

// A picture being painted, rows top to bottom.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<Color> px;
  Color& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
  const Color& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

Canvas canvas_make(int width, int height, Color fill);

// A canvas whose every pixel is fn(x, y), with x and y the pixel's column and row.
template <typename Fn>
Canvas paint_each(int width, int height, Fn fn) {
  Canvas c = canvas_make(width, height, Color{});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) c.at(x, y) = fn(static_cast<float>(x), static_cast<float>(y));
  }
  return c;
}

// Per-pixel coverage 0..1 (text, shapes), composited onto a canvas with a colour.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<float> a;
  float& at(int x, int y) { return a[static_cast<size_t>(y) * width + x]; }
  float at(int x, int y) const { return a[static_cast<size_t>(y) * width + x]; }
};

Mask mask_make(int width, int height);

// One colour stop of a gradient: position 0..1 along it.
struct Stop {
  float pos;
  Color color;
};

// Fills the canvas top to bottom through the stops (sorted by position).
void paint_gradient_v(Canvas& canvas, const std::vector<Stop>& stops);
// Colour at position t of the stops.
Color gradient_at(const std::vector<Stop>& stops, float t);

// Lays `c` over the pixel with weight `coverage` (0..1); the pixel's alpha grows the same way.
void blend(Canvas& canvas, int x, int y, Color c, float coverage);
// Adds `c` times `amount` to the pixel's colour, clamped to 1.
void add_light(Canvas& canvas, int x, int y, Color c, float amount);

// A filled disc with an anti-aliased edge `soft` pixels wide.
void paint_disc(Canvas& canvas, float cx, float cy, float radius, Color c, float soft = 1.0f);
// A ring of the given radius and line width.
void paint_ring(Canvas& canvas, float cx, float cy, float radius, float width, Color c);
// A round-capped stroke from (x0, y0) to (x1, y1).
void paint_line(Canvas& canvas, float x0, float y0, float x1, float y1, float width, Color c);
// A rectangle with rounded corners, anti-aliased.
void paint_round_rect(Canvas& canvas, float x0, float y0, float x1, float y1, float radius,
                      Color c);
// Additive light falling off as exp(-(d / radius)^2), clipped to the canvas.
void paint_glow(Canvas& canvas, float cx, float cy, float radius, Color c, float amount);
// Darkens towards the corners: the colour is scaled by 1 - strength * (d / half diagonal)^power.
void paint_vignette(Canvas& canvas, float strength, float power);

// Smooth value noise in 0..1 that repeats every `period` lattice cells in both directions.
float tile_noise(float x, float y, int period, uint32_t seed);
// Sum of `octaves` tile_noise layers, each twice as fine and half as strong, normalised to
// 0..1. With `period` cells over the canvas width it tiles seamlessly.
float tile_fbm(float x, float y, int period, int octaves, uint32_t seed);

// Box-blurs the mask three times (close to a Gaussian of the given radius).
void mask_blur(Mask& mask, int radius);
// The mask narrowed to `width` columns, each the mean coverage of the source span it covers.
Mask mask_squeeze(const Mask& mask, int width);
// Lays the colour over the canvas through the mask placed at (x, y), times `opacity`.
void paint_mask(Canvas& canvas, const Mask& mask, int x, int y, Color c, float opacity = 1.0f);

// Uniform draw in 0..1 from rand15.
float rand_unit();
