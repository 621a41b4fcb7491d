#include "effects/aa_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/viewport.h"

namespace {

// Fractional parts of a float, computed in double.
double fpart(float v) { return v - std::floor(static_cast<double>(v)); }
double rfpart(float v) { return 1.0 - fpart(v); }

// Farthest an end point may lie from the origin; it bounds the steps taken outside the frame.
constexpr float END_LIMIT = 65536.0f;

// Where a line is drawn: the frame and the colour held to 0..255.
struct AaTarget {
  uint32_t* pixels;
  int32_t width, height;
  int32_t red, green, blue;
};

// c + ((k - c) * weight >> 8) for one channel; the shift is arithmetic, so a darkening step
// takes the floor (255 + (-181 * 255 >> 8) = 74).
inline uint32_t blend_channel(uint32_t pixel, int shift, int32_t k, int32_t weight) {
  const auto c = static_cast<int32_t>((pixel >> shift) & 0xFF);
  return static_cast<uint32_t>(c + ((k - c) * weight >> 8)) << shift;
}

// Blends pixel (x, y) towards the colour with weight 0..255, if it lies inside the frame.
inline void plot(const AaTarget& target, int32_t x, int32_t y, int32_t weight) {
  if (x < 0 || x >= target.width || y < 0 || y >= target.height) return;
  uint32_t& pixel = target.pixels[static_cast<size_t>(y) * target.width + x];
  pixel = blend_channel(pixel, 16, target.red, weight) |
          blend_channel(pixel, 8, target.green, weight) |
          blend_channel(pixel, 0, target.blue, weight);
}

// One Wu run in major/minor terms from (m0, n0) to (m1, n1), m0 <= m1; plot(m, n, weight)
// maps back to x and y. The two ends are drawn first, each with its gap weight, then the
// pixels between them; the running minor position is a float that adds the gradient per step.
template <typename Plot>
void wu_run(float m0, float n0, float m1, float n1, float gradient, int32_t major_limit,
            Plot plot) {
  const auto me = static_cast<float>(std::floor(m0 + 0.5));
  const float ne = n0 + gradient * (me - m0);
  const double gap = rfpart(static_cast<float>(m0 + 0.5));
  const auto mi = static_cast<int32_t>(me);
  const auto ni = static_cast<int32_t>(ne);
  plot(mi, ni, static_cast<int32_t>(rfpart(ne) * gap * 255));
  plot(mi, ni + 1, static_cast<int32_t>(fpart(ne) * gap * 255));
  float n = ne + gradient;

  const auto me2 = static_cast<float>(std::floor(m1 + 0.5));
  const float ne2 = n1 + gradient * (me2 - m1);
  const double gap2 = rfpart(static_cast<float>(m1 - 0.5));
  const auto mi2 = static_cast<int32_t>(me2);
  const auto ni2 = static_cast<int32_t>(ne2);
  plot(mi2, ni2, static_cast<int32_t>(rfpart(ne2) * gap2 * 255));
  plot(mi2, ni2 + 1, static_cast<int32_t>(fpart(ne2) * gap2 * 255));

  // Steps before the frame still add the gradient, so n stays bit-exact; past it the run ends.
  const int32_t last = std::min(mi2 - 1, major_limit - 1);
  for (int32_t m = mi + 1; m <= last; ++m) {
    const auto k = static_cast<int32_t>(fpart(n) * 255);
    const auto nt = static_cast<int32_t>(n);
    plot(m, nt, 255 - k);
    plot(m, nt + 1, k);
    n += gradient;
  }
}

bool end_in_range(float v) { return std::isfinite(v) && std::fabs(v) <= END_LIMIT; }

}  // namespace

void draw_line_aa(AaLine line) {
  if (!end_in_range(line.x0) || !end_in_range(line.y0) || !end_in_range(line.x1) ||
      !end_in_range(line.y1)) {
    return;
  }
  const AaTarget target{line.pixels,
                        viewport.width,
                        viewport.height,
                        std::clamp(line.colour[0], 0, 255),
                        std::clamp(line.colour[1], 0, 255),
                        std::clamp(line.colour[2], 0, 255)};
  const float dx = line.x1 - line.x0;
  const float dy = line.y1 - line.y0;
  const auto tdx = static_cast<int32_t>(dx);
  const auto tdy = static_cast<int32_t>(dy);
  if (tdx == 0 && tdy == 0) return;

  if (std::abs(tdy) < std::abs(tdx)) {
    // Flat: x is the major axis. Exchanging the ends leaves dy / dx unchanged.
    const float gradient = dy / dx;
    auto plot_xy = [&](int32_t x, int32_t y, int32_t w) { plot(target, x, y, w); };
    if (line.x1 < line.x0) {
      wu_run(line.x1, line.y1, line.x0, line.y0, gradient, target.width, plot_xy);
    } else {
      wu_run(line.x0, line.y0, line.x1, line.y1, gradient, target.width, plot_xy);
    }
  } else {
    // Steep: y is the major axis.
    const float gradient = dx / dy;
    auto plot_yx = [&](int32_t y, int32_t x, int32_t w) { plot(target, x, y, w); };
    if (line.y1 < line.y0) {
      wu_run(line.y1, line.x1, line.y0, line.x0, gradient, target.height, plot_yx);
    } else {
      wu_run(line.y0, line.x0, line.y1, line.x1, gradient, target.height, plot_yx);
    }
  }
}
