#include "platform/window_icon.h"

#include <algorithm>
#include <cmath>

namespace {

struct Colour {
  float r, g, b, a;  // straight alpha, 0..1
};

// Coverage of a pixel by a shape whose signed distance (negative inside, in pixels) is `d`.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Paints `top` with `cover` over `under` (both straight alpha).
Colour over(Colour under, Colour top, float cover) {
  const float a = top.a * cover;
  const float out = a + under.a * (1 - a);
  if (out <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * a + u * under.a * (1 - a)) / out; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), out};
}

// Signed distance to a square of half-size `half` with corners rounded by `radius`.
float rounded_square(float x, float y, float half, float radius) {
  const float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Signed distance (first order) to the ellipse of radii a and b about the origin.
float ellipse(float x, float y, float a, float b) {
  const float f = (x * x) / (a * a) + (y * y) / (b * b) - 1;
  const float gx = 2 * x / (a * a), gy = 2 * y / (b * b);
  return f / std::max(std::hypot(gx, gy), 1e-6f);
}

uint32_t pack(Colour c) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The icon on a 64-unit grid, at the point (u, v); `unit` is the grid units per pixel.
Colour icon_pixel(float u, float v, float unit) {
  // The tile: night blue, lighter toward the bottom.
  const float t = v / 64;
  const Colour sky = {0.04f + 0.08f * t, 0.07f + 0.15f * t, 0.19f + 0.25f * t, 1};
  Colour c = over({0, 0, 0, 0}, sky, coverage(rounded_square(u - 32, v - 32, 31, 12) / unit));
  // The ring: a tilted ellipse band whose upper half passes behind the moon.
  const float rx = u - 31, ry = v - 36, tilt = 0.28f;
  const float cx = rx * std::cos(tilt) + ry * std::sin(tilt);
  const float cy = -rx * std::sin(tilt) + ry * std::cos(tilt);
  const Colour ring = {0.95f, 0.52f, 0.20f, 1};
  const float ring_cover = coverage((std::abs(ellipse(cx, cy, 25, 8)) - 2.2f) / unit);
  if (cy < 0) c = over(c, ring, ring_cover);
  // The moon, lit from the upper left.
  const float mx = u - 35, my = v - 27;
  const float light = 0.85f + 0.15f * std::clamp(-(mx + my) / 24, -1.0f, 1.0f);
  const Colour moon = {0.95f * light, 0.91f * light, 0.78f * light, 1};
  c = over(c, moon, coverage((std::hypot(mx, my) - 15) / unit));
  if (cy >= 0) c = over(c, ring, ring_cover);
  return c;
}

}  // namespace

std::vector<uint32_t> window_icon(int size) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
  const float unit = 64.0f / size;  // grid units per pixel
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      pixels[static_cast<size_t>(y) * size + x] =
          pack(icon_pixel((x + 0.5f) * unit, (y + 0.5f) * unit, unit));
    }
  }
  return pixels;
}
